// The main window's keyboard actions of the dictionary pop-up: Ctrl+Space (PopupAction) opens
// the active tab's pop-up at once; Esc (EscAction) closes it, and stops the run when none shows.
#pragma once

class TForm1;

void CreateDictionaryActions(TForm1& form);
void PopupActionExecute(TForm1& form);
void EscActionExecute(TForm1& form);
