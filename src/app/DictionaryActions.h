// The main window's keyboard actions of the dictionary pop-up: Ctrl+Space (PopupAction) opens
// the active tab's pop-up at once; Esc (EscAction) is Stop, which closes a shown pop-up first.
#pragma once

class TForm1;

void CreateDictionaryActions(TForm1& form);
void PopupActionExecute(TForm1& form);
