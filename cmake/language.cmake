# The language and warnings every program of ours is built with, the game's
# and the art tools' alike (they configure on their own too).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

option(WOBBLIX_WERROR "Treat warnings as errors" OFF)
set(WOBBLIX_WARNINGS -Wall -Wextra -Wpedantic)
if(WOBBLIX_WERROR)
  list(APPEND WOBBLIX_WARNINGS -Werror)
endif()
