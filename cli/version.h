// The version of zarvinek-check, as the build gives it: the project's
// version in CMakeLists.txt. A file compiled outside the build says
// "unknown".
#pragma once

#ifndef ZARVINEK_VERSION
#define ZARVINEK_VERSION "unknown"
#endif
