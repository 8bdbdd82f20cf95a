#include "ui_types.h"

namespace nv {

const Rect nullRect{};

}  // namespace nv
