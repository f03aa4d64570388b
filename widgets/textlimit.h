#pragma once
// A text field that keeps at most as many characters as its column holds, counting
// characters as the server does (a four-byte character is one, not two halves). When typing
// or pasting goes past them, the clerk is told that the rest was cut, and the field shows its
// text from the start (the line edit alone cuts without a word and shows the text's end).

#include <QString>

class QLineEdit;

// What the clerk is told when a field was cut to `width` characters.
QString cutNotice(const QString &caption, int width);

// The field keeps at most `width` characters: what is put in past them (the end of a paste, a
// key typed at a full field, the end of a text set from code) does not go in.
void limitCharacters(QLineEdit *edit, int width);

// limitCharacters, and the clerk is told through the dialog service when a text put in at
// once (pasted) was cut, naming the field by its accessible name (its caption); a key typed
// at a full field is simply refused.
void limitText(QLineEdit *edit, int width);
