# Build rules shared by every folder: warnings, hardening, the Windows export
# conventions, and the way test programs are registered.

add_compile_options(-Wall -Wextra)

if(WIN32)
  set(CARD_WINDOWS ON)
  # Nothing but system DLLs may be imported at run time.
  add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--dynamicbase -Wl,--nxcompat)
  # Libraries are named as the configuration file names them: cardapp.dll, not libcardapp.dll.
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  set(CMAKE_IMPORT_LIBRARY_PREFIX "lib")
else()
  set(CARD_WINDOWS OFF)
  set(CMAKE_C_VISIBILITY_PRESET hidden)
  set(CMAKE_CXX_VISIBILITY_PRESET hidden)
  set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
  add_link_options(-Wl,-z,relro,-z,now)
  # A bare library name is found beside the library or program that loads it.
  set(CMAKE_BUILD_RPATH "\$ORIGIN")
  set(CMAKE_INSTALL_RPATH "\$ORIGIN")
  if(CARD_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# card_shared_library(<target> DEF <file.def> SOURCES <src>...)
# A library with a C ABI. On Windows its exports come from the .def file only
# (plain names, fixed ordinals) and --kill-at strips the @N of __stdcall names.
function(card_shared_library target)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  if(CARD_WINDOWS)
    target_sources(${target} PRIVATE ${ARG_DEF})
    target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
  endif()
endfunction()

# card_import_library(<name> DEF <file.def> DLL <file.dll>)
# The import library that ld writes beside a --kill-at DLL cannot be linked by
# __stdcall callers; dlltool -k makes one that can. Gives an IMPORTED target.
function(card_import_library name)
  cmake_parse_arguments(ARG "" "DEF;DLL;DEPENDS" "" ${ARGN})
  set(out ${CMAKE_BINARY_DIR}/lib/lib${name}.a)
  add_custom_command(OUTPUT ${out}
    # dlltool leaves empty temporary files behind: they go to the build tree.
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tmp
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${CMAKE_BINARY_DIR}/tmp
            ${CMAKE_DLLTOOL} -d ${ARG_DEF} -D ${ARG_DLL} -k -l ${out}
    DEPENDS ${ARG_DEF} ${ARG_DEPENDS}
    COMMENT "Import library ${name}")
  add_custom_target(${name}_implib DEPENDS ${out})
  add_library(${name}_import STATIC IMPORTED GLOBAL)
  set_target_properties(${name}_import PROPERTIES IMPORTED_LOCATION ${out})
  add_dependencies(${name}_import ${name}_implib)
endfunction()

# card_add_gtest(<target>)
# On Linux every test case becomes its own CTest test. Under Wine a process
# start costs far more, so there a whole test program is one CTest test, and
# it needs the persistent Wine server (the fixture of card_add_wine_fixture).
function(card_add_gtest target)
  if(NOT CARD_RUN_TESTS)
    return()
  elseif(CARD_WINDOWS)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine)
  else()
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# card_add_export_check(<target> EXPECTED Name=Ordinal... [ALIASES "A,B"...])
# Registers a test that reads the built DLL's export and import tables. It runs
# objdump on the host, so it is registered on every Windows preset, also where
# the test programs themselves cannot run.
function(card_add_export_check target)
  if(NOT CARD_WINDOWS OR NOT CARD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "EXPECTED;ALIASES" ${ARGN})
  string(REPLACE ";" "\\;" expected "${ARG_EXPECTED}")
  string(REPLACE ";" "\\;" aliases "${ARG_ALIASES}")
  add_test(NAME ${target}_exports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:${target}>
            "-DEXPECTED=${expected}" "-DALIASES=${aliases}" -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
endfunction()

# card_add_wine_fixture()
# The tests wine_start and wine_stop around every Windows test program: the
# first creates the checkout's Wine prefix when missing and starts a persistent
# wineserver, failing when it is not running after; the second stops it,
# failing when it went away during the run. CTest adds them to any selection
# of tests that needs them.
function(card_add_wine_fixture)
  if(NOT CARD_WINDOWS OR NOT CARD_RUN_TESTS)
    return()
  endif()
  add_test(NAME wine_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh start)
  add_test(NAME wine_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh stop)
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endfunction()
