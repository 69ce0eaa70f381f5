// path_start and path_end: putting the calling instance on a path.
#pragma once

namespace lx {

void RegisterPathFunctions();

}  // namespace lx
