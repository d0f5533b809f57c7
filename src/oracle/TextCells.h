// How many cells of a fixed-pitch screen a text takes, so that script output lines up columns
// of accented, combined and East Asian text: wide and full-width characters take two cells,
// combining marks none, every other character one.
#pragma once

#include <QString>
#include <QStringView>

int CharacterCells(char32_t code);
int TextCells(QStringView text);

// How many UTF-16 units of text's start fit into cells; a character is never split, and its
// combining marks stay with it. cellsTaken receives the cells they take.
qsizetype FittingLength(QStringView text, int cells, int* cellsTaken = nullptr);
