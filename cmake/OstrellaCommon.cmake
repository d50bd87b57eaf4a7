# Shared compile settings: every library and program of the project links
# ost_settings.
add_library(ost_settings INTERFACE)
target_compile_options(ost_settings INTERFACE -Wall -Wextra)
if(OST_WERROR)
  target_compile_options(ost_settings INTERFACE -Werror)
endif()
target_compile_definitions(ost_settings INTERFACE
  QT_DISABLE_DEPRECATED_UP_TO=0x060400
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)

if(OST_SANITIZE)
  target_compile_options(ost_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(ost_settings INTERFACE -fsanitize=address,undefined)
endif()
if(OST_FUZZ)
  target_compile_options(ost_settings INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(ost_settings INTERFACE -fsanitize=address,undefined)
endif()

# Tests, benchmarks and their support keep line tables and function names
# (backtraces, sanitizer reports and a debugger's stack all read) but not
# the full variable information, which made most of a build folder's size.
# The libraries and the program keep the build type's full debug
# information.
add_library(ost_test_debuginfo INTERFACE)
target_compile_options(ost_test_debuginfo INTERFACE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)

# ost_add_test_suite(NAME <folder> SOURCES ... LIBS ... [WIDGETS])
# One Qt Test executable per subsystem folder. Each test class in it is
# marked with OST_TEST(ClassName) and becomes its own CTest test
# "<folder>.<ClassName>", so a failing class is named in CTest's summary.
function(ost_add_test_suite)
  cmake_parse_arguments(T "WIDGETS" "NAME" "SOURCES;LIBS" ${ARGN})
  set(exe tst_${T_NAME})
  add_executable(${exe} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${exe} PRIVATE ost_testsupport ${T_LIBS} Qt6::Test ost_settings ost_test_debuginfo)
  if(T_WIDGETS)
    target_compile_definitions(${exe} PRIVATE OST_TEST_WIDGETS=1)
    target_link_libraries(${exe} PRIVATE Qt6::Widgets)
  endif()
  set(classes "")
  set(base_headers "")
  foreach(src IN LISTS T_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
    # The support header of a test base class (tests/support/<Name>Test.h)
    # joins the suites whose sources include it, so that moc sees its slots.
    file(STRINGS ${abs} bases REGEX "^#include \"[A-Za-z]+Test\\.h\"")
    foreach(line IN LISTS bases)
      string(REGEX REPLACE "^#include \"([A-Za-z]+Test\\.h)\".*" "\\1" base "${line}")
      set(header ${PROJECT_SOURCE_DIR}/tests/support/${base})
      if(EXISTS ${header})
        file(STRINGS ${header} qobject REGEX "Q_OBJECT")
        if(qobject)
          list(APPEND base_headers ${header})
        endif()
      endif()
    endforeach()
    file(STRINGS ${abs} lines REGEX "^OST_TEST\\([A-Za-z0-9_]+\\)")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^OST_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" cls "${line}")
      list(APPEND classes ${cls})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES base_headers)
  if(base_headers)
    target_sources(${exe} PRIVATE ${base_headers})
  endif()
  foreach(cls IN LISTS classes)
    add_test(NAME ${T_NAME}.${cls} COMMAND ${exe} -class ${cls})
    set_tests_properties(${T_NAME}.${cls} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OST_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;OST_BUILD_DIR=${PROJECT_BINARY_DIR}")
  endforeach()
endfunction()

# ost_glob_sources(<target> <subfolder or .>): every .cpp, .h and .ui of a
# folder joins the target.
function(ost_glob_sources target sub)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  file(GLOB src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
  target_sources(${target} PRIVATE ${src})
endfunction()

# ost_core_folder(): a folder whose every .cpp and .h belongs to the core.
function(ost_core_folder)
  ost_glob_sources(ostrella_core .)
endfunction()

# ost_folder_test_sources(<var>): the tst_*.cpp files of the current tests folder.
function(ost_folder_test_sources var)
  file(GLOB src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(${var} ${src} PARENT_SCOPE)
endfunction()
