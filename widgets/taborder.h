#pragma once

#include <initializer_list>

class QWidget;

// Tab goes from each of `widgets` to the next, each with the fields and buttons it holds (a
// bar takes its buttons along); the window's other stops keep their places. For windows
// whose controls are made in another order than the layout shows them.
void tabInOrder(std::initializer_list<QWidget *> widgets);
