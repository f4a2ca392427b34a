# Shared build helpers: dependency look-up, warning flags, module libraries and test executables.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
# Screenshots are encoded with libpng directly, at a fast compression level.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
include(GoogleTest)

set(ZILVO_ROOT ${CMAKE_SOURCE_DIR})

function(zilvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # Every class's factory calls its own init(args...), which hides Node::init() on purpose.
  if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    target_compile_options(${target} PRIVATE -Wno-overloaded-virtual)
  endif()
  if(ZILVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zilvo_module(NAME SOURCES_DIR [DEPS ...]): a static library of every .cpp in one folder (an interface
# library while the folder has none).
#
# Layering: a module sees only its own headers and those of the modules it links (DEPS, passed on to whoever
# links it), so an include that crosses the layout the wrong way (the engine including a game header) fails
# to compile. Includes keep their spelling ("engine/core/Ref.h", "data/GameData.h", "desktop/cli/Script.h"):
# the folder's path below platform/, game/ or the repository root is recreated in a generated include
# folder of the module's own, as a link to the sources (build/include/engine_core/engine/core -> the real
# platform/engine/core).
function(zilvo_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  get_filename_component(dir ${dir} ABSOLUTE)
  file(RELATIVE_PATH spelled ${ZILVO_ROOT} ${dir})
  string(REGEX REPLACE "^(platform|game)/" "" spelled ${spelled})
  set(include_root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(link_parent ${include_root}/${spelled} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(REMOVE ${include_root}/${spelled})
  file(CREATE_LINK ${dir} ${include_root}/${spelled} SYMBOLIC)

  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    zilvo_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# zilvo_loadable_module(NAME ENTRY_SOURCE LIBRARY): a module the engine opens at run time (engine/core/Modules.h),
# the shared library libNAME.so built beside the game from ENTRY_SOURCE and LIBRARY (the module's code, a
# zilvo_module); only its entry is exported.
function(zilvo_loadable_module name entry library)
  add_library(${name} SHARED ${entry})
  target_link_libraries(${name} PRIVATE ${library})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  zilvo_warnings(${name})
endfunction()

# zilvo_test(NAME SOURCES_DIR [DEPS ...] [LABELS ...]): one GoogleTest executable of every .cpp in a folder,
# under CTest. Labels: "threads" for tests that exercise more than one thread (scripts/test runs them again
# under ThreadSanitizer), "services" for tests against zilvo-services. SERIAL runs each case with nothing else
# beside it (a measurement of the process's own CPU time that other tests' load would skew).
function(zilvo_test name dir)
  cmake_parse_arguments(T "SERIAL" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # The engine's loadable modules are linked in, so that a test that sends a request or starts the core finds
  # them already in the process (engine/core/Modules.h), wherever its executable lies.
  foreach(module zilvo_net zilvo_audio)
    if(TARGET ${module})
      target_link_libraries(${name} PRIVATE ${module})
    endif()
  endforeach()
  target_compile_definitions(${name} PRIVATE ZILVO_SOURCE_DIR="${ZILVO_ROOT}" ZILVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  zilvo_warnings(${name})
  # gtest_discover_tests flattens its PROPERTIES into one list, so every value here must be a single item
  # (a list value such as two ENVIRONMENT entries would swallow the properties after it).
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES LABELS "${labels}" ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                                  ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy" RUN_SERIAL ${serial})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt (in sorted order, outermost first),
# so that a new module or test folder joins the build without editing a shared list.
function(zilvo_add_subdirectories)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list ${lists})
    get_filename_component(dir ${list} DIRECTORY)
    # Only the nearest: skip folders inside a folder that is already added (it adds its own).
    set(nested FALSE)
    foreach(other ${lists})
      get_filename_component(odir ${other} DIRECTORY)
      if(NOT odir STREQUAL dir AND dir MATCHES "^${odir}/")
        set(nested TRUE)
      endif()
    endforeach()
    if(NOT nested)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
