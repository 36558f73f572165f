# The target is defined by cmake/windows.cmake; this file only lets find_package succeed.
set(nlohmann_json_FOUND TRUE)
