# Import libraries of the two deliverable DLLs for mingw-w64 callers. A
# __stdcall caller refers to Name@bytes, so the .def that dlltool reads gives
# each name its argument bytes, taken from the argument-count table (which the
# build compares with the public headers, and the test of the returns with the
# DLL), and the ordinal of the library's own .def; dlltool -k then imports the
# plain name.
include(${CMAKE_SOURCE_DIR}/cmake/binary_tables.cmake)

# card_decorated_import_library(<name> DEF <library .def> DLL <file.dll> DEPENDS <target>)
function(card_decorated_import_library name)
  cmake_parse_arguments(ARG "" "DEF;DLL;DEPENDS" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CARD_ARGUMENT_COUNTS} ${ARG_DEF})
  card_read_argument_counts(${CARD_ARGUMENT_COUNTS} ${name})
  file(STRINGS ${ARG_DEF} def_lines REGEX "^[ \t]+[A-Za-z_]")
  set(text "LIBRARY ${ARG_DLL}\nEXPORTS\n")
  foreach(fn IN LISTS card_counted)
    set(ordinal "")
    foreach(line IN LISTS def_lines)
      if(line MATCHES "^[ \t]+${fn}[ \t=].*@([0-9]+)")
        set(ordinal " @${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(decorated ${fn})
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      math(EXPR bytes "${card_arguments_${fn}} * 4")
      set(decorated "${fn}@${bytes}")
    endif()
    string(APPEND text "  ${decorated}${ordinal}\n")
  endforeach()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}_import.def)
  file(GENERATE OUTPUT ${def} CONTENT "${text}")
  card_import_library(${name} DEF ${def} DLL ${ARG_DLL})
  add_dependencies(${name}_implib ${ARG_DEPENDS})
endfunction()
