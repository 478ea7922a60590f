# Build rules shared by every folder: warnings, hardening, the Windows export
# conventions, and the way test programs are registered.

add_compile_options(-Wall -Wextra)
if(CARD_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

if(WIN32)
  set(CARD_WINDOWS ON)
  # Nothing but system DLLs may be imported at run time: the stack protector's
  # and the checked copies' run time (libssp) is linked in statically too, as
  # given by -fstack-protector-strong at the link.
  add_compile_options(-fstack-protector-strong)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
  add_link_options(-static -static-libgcc -static-libstdc++ -fstack-protector-strong
                   -Wl,--dynamicbase -Wl,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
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
  if(CARD_THREAD_SANITIZE)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  endif()
  if(CARD_FUZZ)
    # Every library is instrumented for coverage; only the fuzz targets link
    # libFuzzer's main (tests/fuzz).
    add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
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

# The number of arguments of every export of the four DLLs, from which the
# import libraries give i686 callers their decorated names, and against which
# the export checks read the i686 returns; compared with the declarations when
# the libraries build (export_arguments_check in the top folder).
set(CARD_ARGUMENT_COUNTS ${CMAKE_CURRENT_LIST_DIR}/export_arguments.h)
include(${CMAKE_CURRENT_LIST_DIR}/binary_tables.cmake)

# card_import_library(<name> DLL <file.dll> DEF <the library's .def> [BY_ORDINAL <export>...])
# The import library of <file.dll> for __stdcall callers, lib/lib<name>.a, and
# the IMPORTED target <name>_import. An i686 caller refers to Name@bytes (the
# bytes from the argument-count table), which dlltool -k turns back into the
# plain name that a --kill-at DLL exports; the import library that ld writes
# beside such a DLL cannot be linked by those callers. Every export of the .def
# is imported by name, the BY_ORDINAL ones by their ordinal alone (NONAME).
function(card_import_library name)
  cmake_parse_arguments(ARG "" "DLL;DEF" "BY_ORDINAL" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CARD_ARGUMENT_COUNTS} ${ARG_DEF})
  get_filename_component(library ${ARG_DLL} NAME_WE)
  card_read_def(${ARG_DEF})
  card_read_argument_counts(${CARD_ARGUMENT_COUNTS} ${library})
  set(text "LIBRARY ${ARG_DLL}\nEXPORTS\n")
  foreach(export IN LISTS card_def_names)
    if(NOT DEFINED card_arguments_${export})
      message(FATAL_ERROR "${export} of ${ARG_DEF} has no row for ${library} in ${CARD_ARGUMENT_COUNTS}")
    endif()
    set(decorated ${export})
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      math(EXPR bytes "${card_arguments_${export}} * 4")
      set(decorated "${export}@${bytes}")
    endif()
    if(export IN_LIST ARG_BY_ORDINAL)
      string(APPEND text "  ${decorated} @${card_def_ordinal_${export}} NONAME\n")
    else()
      string(APPEND text "  ${decorated}\n")
    endif()
  endforeach()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}_imports.def)
  file(GENERATE OUTPUT ${def} CONTENT "${text}")
  set(out ${CMAKE_BINARY_DIR}/lib/lib${name}.a)
  add_custom_command(OUTPUT ${out}
    # dlltool leaves empty temporary files behind: they go to the build tree.
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tmp
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${CMAKE_BINARY_DIR}/tmp
            ${CMAKE_DLLTOOL} -d ${def} -D ${ARG_DLL} -k -l ${out}
    DEPENDS ${def}
    COMMENT "Import library ${name}")
  add_custom_target(${name}_implib DEPENDS ${out})
  add_library(${name}_import STATIC IMPORTED GLOBAL)
  set_target_properties(${name}_import PROPERTIES IMPORTED_LOCATION ${out})
  add_dependencies(${name}_import ${name}_implib)
endfunction()

# card_add_gtest(<target> [FIXTURES_REQUIRED <fixture>])
# On Linux every test case becomes its own CTest test. Under Wine a process
# start costs far more, so there a whole test program is one CTest test, and
# it needs the persistent Wine server (the fixture of card_add_wine_fixture).
# FIXTURES_REQUIRED names one more CTest fixture that every test needs.
function(card_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FIXTURES_REQUIRED" "")
  if(NOT CARD_RUN_TESTS)
    return()
  elseif(CARD_WINDOWS)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED "wine;${arg_FIXTURES_REQUIRED}")
  else()
    include(GoogleTest)
    set(fixtures "")
    if(arg_FIXTURES_REQUIRED)
      set(fixtures FIXTURES_REQUIRED ${arg_FIXTURES_REQUIRED})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${fixtures})
  endif()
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
  # The kind of Wine (win32, win64) is the toolchain's, from its emulator.
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 wine_kind)
  add_test(NAME wine_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh start ${wine_kind})
  add_test(NAME wine_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh stop ${wine_kind})
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endfunction()

# card_add_export_checks(<target> [EXPECTED Name=Ordinal...] [ALIASES "A,B"...]
#                        [HEADER <public header>] [ARGUMENTS <argument-count table>])
# Registers the tests that read the built library with cmake/check_exports.cmake.
# They only read the binary, so they are registered on every preset, also where
# the library cannot run:
#   <target>_exports (Windows) or <target>_elf_exports (Linux): exactly the
#     EXPECTED names (on Windows at their ordinals, undecorated, and no run-time
#     DLL imported); each group of ALIASES at one address
#   <target>_header_matches_exports: the HEADER's prototypes are the exports
#   <target>_calling_convention (32-bit Windows): every return of every export
#     pops 4 bytes per argument that the table ARGUMENTS gives it
function(card_add_export_checks target)
  if(NOT CARD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "HEADER;ARGUMENTS" "EXPECTED;ALIASES" ${ARGN})
  if(CARD_WINDOWS)
    set(read -DFORMAT=pe -DTOOL=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:${target}>)
    set(exports_test ${target}_exports)
  else()
    set(read -DFORMAT=elf -DTOOL=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}>)
    set(exports_test ${target}_elf_exports)
  endif()
  set(script -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
  if(ARG_EXPECTED)
    # Escaped separators keep each list one argument of the test's command.
    string(REPLACE ";" "\\;" expected "${ARG_EXPECTED}")
    string(REPLACE ";" "\\;" aliases "${ARG_ALIASES}")
    add_test(NAME ${exports_test} COMMAND ${CMAKE_COMMAND} ${read} "-DEXPECTED=${expected}" "-DALIASES=${aliases}" ${script})
  endif()
  if(ARG_HEADER)
    add_test(NAME ${target}_header_matches_exports COMMAND ${CMAKE_COMMAND} ${read} -DHEADER=${ARG_HEADER} ${script})
  endif()
  if(ARG_ARGUMENTS AND CARD_WINDOWS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_test(NAME ${target}_calling_convention
      COMMAND ${CMAKE_COMMAND} ${read} -DARGUMENTS=${ARG_ARGUMENTS} -DTABLE_LIBRARY=${target} ${script})
  endif()
endfunction()

# card_gbk_texts(<target>)
# The target's C++ sources are compiled from copies whose non-ASCII texts are
# GBK byte escapes (cmake/gbk_texts.cmake), so that every text of the library
# crosses its boundary in GBK with gcc and clang alike (clang has no
# -fexec-charset=GBK). The sources stay readable UTF-8; the copies live in the
# build folder and are made again whenever a source changes.
function(card_gbk_texts target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(converted "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      list(APPEND converted ${src})
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${source_dir})
    get_filename_component(name ${src} NAME)
    set(out ${binary_dir}/gbk_texts/${target}/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/gbk_texts.cmake
      DEPENDS ${abs} ${CMAKE_SOURCE_DIR}/cmake/gbk_texts.cmake
      COMMENT "GBK texts of ${name}")
    list(APPEND converted ${out})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted})
endfunction()
