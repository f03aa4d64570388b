#pragma once
// The note at the top of an administrator's window opened by an account that may only read.

#include "core/accountrights.h"

class QLabel;
class QWidget;

QLabel *readOnlyNote(QWidget *parent);
