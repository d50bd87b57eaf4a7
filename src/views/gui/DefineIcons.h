#pragma once

#include <QIcon>

// The small blue pictures of the view and report list definition dialogs:
// the collapse arrows of their bars and the report table's row buttons.
namespace defineicons {

enum Shape { Plus, Minus, Up, Down, Right };

QIcon blueIcon(Shape shape, int size);

} // namespace defineicons
