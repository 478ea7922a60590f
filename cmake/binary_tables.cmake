# Readers of the tables that the export checks compare (check_exports.cmake)
# and that the import libraries are made from (card_import_library in
# CardHelpers.cmake).
# Each sets its results, prefixed card_, in the caller's scope. Addresses are
# lowercase hexadecimal without 0x and leading zeros.

# card_read_pe_tables(<objdump> <file.exe or .dll>)
#   card_subsystem            "Windows GUI", "Windows CUI", ...
#   card_exports              the exported names
#   card_ordinal_<name>       the ordinal of each
#   card_address_<name>       the address of its code (image base + RVA)
#   card_imports              the imported DLLs, lowercase ("mt_32.dll")
#   card_by_name_<dll>        the functions imported from it by name
#   card_by_ordinal_<dll>     the ordinals imported from it without a name
# CARD_RUNTIME_DLLS matches the run-time DLLs of the cross compiler and of the
# bundled libraries, which a deliverable links statically and never imports.
set(CARD_RUNTIME_DLLS "^(libgcc|libstdc|libwinpthread|libgcrypt|libgpg|libssp)")
function(card_read_pe_tables objdump dll)
  execute_process(COMMAND ${objdump} -p ${dll} OUTPUT_VARIABLE dump ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${objdump} -p ${dll} failed (${rc}): ${err}")
  endif()
  # The function table and the relocations after the export table are long
  # and of no use here.
  foreach(after "The Function Table" "PE File Base Relocations")
    string(FIND "${dump}" "${after}" end)
    if(end GREATER -1)
      string(SUBSTRING "${dump}" 0 ${end} dump)
    endif()
  endforeach()
  # Brackets would keep CMake from splitting the list at every line.
  string(REPLACE "[" "(" dump "${dump}")
  string(REPLACE "]" ")" dump "${dump}")
  string(REPLACE "\n" ";" lines "${dump}")
  set(section "")
  set(image_base 0)
  set(exports "")
  set(imports "")
  set(dll "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ImageBase[ \t]+([0-9a-fA-F]+)")
      set(image_base ${CMAKE_MATCH_1})
    elseif(line MATCHES "^Subsystem[ \t]+[0-9a-fA-F]+[ \t]+\\((.*)\\)")
      set(card_subsystem "${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(line MATCHES "DLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
      list(APPEND imports ${dll})
      set(by_name_${dll} "")
      set(by_ordinal_${dll} "")
    elseif(line MATCHES "^There is an export table" OR line MATCHES "^The Export Tables")
      set(dll "")
    elseif(dll AND line MATCHES "^\t([0-9a-fA-F]+)\t +[0-9a-fA-F]+  (.+)$")
      # "2cafe	    3  DeleteAllPicture" imports by name; "80000001	    1  <none>"
      # by ordinal, which is the thunk's low 16 bits (the printed column
      # differs between targets).
      if(CMAKE_MATCH_2 STREQUAL "<none>")
        string(REGEX MATCH "[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]$" low "${CMAKE_MATCH_1}")
        math(EXPR ordinal "0x${low}")
        list(APPEND by_ordinal_${dll} ${ordinal})
      else()
        list(APPEND by_name_${dll} ${CMAKE_MATCH_2})
      endif()
    elseif(line MATCHES "Ordinal Base ([0-9]+)")
      set(ordinal_base ${CMAKE_MATCH_1})
      set(section addresses)
    elseif(line MATCHES "^\\(Ordinal/Name Pointer\\) Table")
      set(section names)
    elseif(line MATCHES "^[ \t]*$")
      set(section "")
    elseif(section STREQUAL "addresses" AND line MATCHES "\\+base\\( *([0-9]+)\\) ([0-9a-fA-F]+)")
      set(rva_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    elseif(section STREQUAL "names" AND line MATCHES "^[ \t]*\\( *([0-9]+)\\) ([^ \t]+)")
      math(EXPR ordinal "${CMAKE_MATCH_1} + ${ordinal_base}")
      list(APPEND exports ${CMAKE_MATCH_2})
      set(card_ordinal_${CMAKE_MATCH_2} ${ordinal} PARENT_SCOPE)
      set(ordinal_${CMAKE_MATCH_2} ${ordinal})
    endif()
  endforeach()
  foreach(name IN LISTS exports)
    math(EXPR address "0x${image_base} + 0x${rva_${ordinal_${name}}}" OUTPUT_FORMAT HEXADECIMAL)
    card_normal_address(${address} address)
    set(card_address_${name} ${address} PARENT_SCOPE)
  endforeach()
  foreach(dll IN LISTS imports)
    set(card_by_name_${dll} ${by_name_${dll}} PARENT_SCOPE)
    set(card_by_ordinal_${dll} ${by_ordinal_${dll}} PARENT_SCOPE)
  endforeach()
  set(card_exports ${exports} PARENT_SCOPE)
  set(card_imports ${imports} PARENT_SCOPE)
endfunction()

# card_read_elf_exports(<nm> <file.so>)
#   card_exports, card_address_<name>: the defined dynamic symbols
function(card_read_elf_exports nm library)
  execute_process(COMMAND ${nm} -D --defined-only ${library} OUTPUT_VARIABLE dump ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${nm} -D ${library} failed (${rc}): ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(exports "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9a-f]+) [TtWiDB] ([A-Za-z_0-9@.]+)$")
      list(APPEND exports ${CMAKE_MATCH_2})
      card_normal_address(${CMAKE_MATCH_1} address)
      set(card_address_${CMAKE_MATCH_2} ${address} PARENT_SCOPE)
    endif()
  endforeach()
  set(card_exports ${exports} PARENT_SCOPE)
endfunction()

# card_read_returns(<objdump> <file.dll> <address>...)
# Disassembles the file once and, for each function that starts at one of the
# addresses, lists what each of its returns pops:
#   card_function_<address>  ON when a function starts there
#   card_returns_<address>   "<bytes popped>@<address of the ret>" per return
# A return in a part that the compiler moved away (name.cold) is not seen.
function(card_read_returns objdump dll)
  execute_process(COMMAND ${objdump} -d --no-show-raw-insn ${dll} OUTPUT_VARIABLE code ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${objdump} -d ${dll} failed (${rc}): ${err}")
  endif()
  foreach(address IN LISTS ARGN)
    set(wanted_${address} ON)
  endforeach()
  # Only the function labels ("61a014b0 <_name@8>:") and the returns
  # ("61a014f8:	ret    $0x8"), in their order: far fewer lines to walk.
  string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]*>:|\n *[0-9a-f]+:\t(repz? |rep )?ret[lw]?[^\n]*" items "${code}")
  set(current "")
  foreach(item IN LISTS items)
    if(item MATCHES "^\n([0-9a-f]+) <")
      card_normal_address(${CMAKE_MATCH_1} current)
      if(wanted_${current})
        set(card_function_${current} ON PARENT_SCOPE)
      else()
        set(current "")
      endif()
    elseif(current AND item MATCHES "^\n *([0-9a-f]+):\t[a-z ]*ret[lw]?[ \t]*(\\$0x[0-9a-f]+)?[ \t]*$")
      set(popped 0)
      if(CMAKE_MATCH_2)
        string(SUBSTRING "${CMAKE_MATCH_2}" 1 -1 hex)
        math(EXPR popped "${hex}")
      endif()
      list(APPEND returns_${current} "${popped}@${CMAKE_MATCH_1}")
      set(card_returns_${current} ${returns_${current}} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# card_read_def(<file.def>)
# The export table of a library's .def file, lines "  Name @1" or
# "  Second = Name @2":
#   card_def_names           the exported names, in the file's order
#   card_def_ordinal_<name>  the ordinal of each
#   card_def_first_<name>    for a second name, the name whose function it is
function(card_read_def def)
  file(STRINGS ${def} lines REGEX "^[ \t]+[A-Za-z_]")
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]+([A-Za-z_0-9]+)([ \t]*=[ \t]*([A-Za-z_0-9]+))?[ \t]+@([0-9]+)[ \t]*$")
      message(FATAL_ERROR "${def}: not an export with its ordinal: ${line}")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
    set(card_def_ordinal_${CMAKE_MATCH_1} ${CMAKE_MATCH_4} PARENT_SCOPE)
    if(CMAKE_MATCH_3)
      set(card_def_first_${CMAKE_MATCH_1} ${CMAKE_MATCH_3} PARENT_SCOPE)
    endif()
  endforeach()
  set(card_def_names ${names} PARENT_SCOPE)
endfunction()

# card_read_argument_counts(<table> <library>)
# The rows of the argument-count table (cmake/export_arguments.h) for
# one library: CARD_EXPORT_ARGUMENTS(library, name, count) and
# CARD_EXPORT_ALIAS(library, name, target), the latter a second name of target.
#   card_counted             the names, in the table's order
#   card_arguments_<name>    the number of 32-bit arguments of each
function(card_read_argument_counts table library)
  file(STRINGS ${table} rows REGEX "^CARD_EXPORT_")
  set(counted "")
  foreach(row IN LISTS rows)
    if(row MATCHES "^CARD_EXPORT_ARGUMENTS\\(${library}, ([A-Za-z_0-9]+), ([0-9]+)\\)")
      list(APPEND counted ${CMAKE_MATCH_1})
      set(arguments_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    elseif(row MATCHES "^CARD_EXPORT_ALIAS\\(${library}, ([A-Za-z_0-9]+), ([A-Za-z_0-9]+)\\)")
      list(APPEND counted ${CMAKE_MATCH_1})
      set(alias_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  foreach(name IN LISTS counted)
    if(DEFINED alias_${name})
      if(NOT DEFINED arguments_${alias_${name}})
        message(FATAL_ERROR "${table}: ${name} is a second name of ${alias_${name}}, which has no row")
      endif()
      set(arguments_${name} ${arguments_${alias_${name}}})
    endif()
    set(card_arguments_${name} ${arguments_${name}} PARENT_SCOPE)
  endforeach()
  set(card_counted ${counted} PARENT_SCOPE)
endfunction()

# card_normal_address(<hex, with or without 0x> <out>)
function(card_normal_address address out)
  string(TOLOWER "${address}" address)
  string(REGEX REPLACE "^0x" "" address "${address}")
  string(REGEX REPLACE "^0+" "" address "${address}")
  set(${out} ${address} PARENT_SCOPE)
endfunction()
