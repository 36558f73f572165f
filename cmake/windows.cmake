# What a Windows build needs beyond the compiler (included by the top CMakeLists.txt on WIN32).

# GCC's Release default, -O3, makes GCC 12 warn falsely in libstdc++'s string (-Wrestrict);
# the programs gain nothing from it.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Statically linked: the programs run from a folder or a zip without the compiler's DLLs.
add_link_options(-static)
# Windows 10's API (inet_pton, GetAdaptersAddresses' prefix lengths).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)

# Every program's manifest: UTF-8 as the process's code page, so that the narrow file and
# command-line calls take the UTF-8 names the rest of the program uses (Polish letters in a
# report's file name). windows/orvu.rc embeds it.
set(ORVU_WINDOWS_RESOURCE ${PROJECT_SOURCE_DIR}/cmake/windows/orvu.rc)

# Debian builds no nlohmann-json package for mingw; the library is headers only, taken from the
# Linux package through a folder that holds nothing else (its package file would put
# /usr/include, with the Linux system headers, on the Windows include path).
if(CMAKE_CROSSCOMPILING AND NOT TARGET nlohmann_json::nlohmann_json)
  set(ORVU_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
  file(MAKE_DIRECTORY ${ORVU_CROSS_INCLUDE})
  if(NOT EXISTS ${ORVU_CROSS_INCLUDE}/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${ORVU_CROSS_INCLUDE}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${ORVU_CROSS_INCLUDE})
  set(nlohmann_json_FOUND TRUE)
  # find_package(nlohmann_json) in the folders below finds this target through an empty
  # package file.
  set(nlohmann_json_DIR ${PROJECT_SOURCE_DIR}/cmake/windows CACHE PATH "" FORCE)
endif()
