# cmake -DOBJDUMP=<objdump> -DLIBRARY=<readerdrv.dll> -P check_readerdrv_imports.cmake
# Checks how readerdrv.dll imports the device libraries: the card and PIN-pad
# operations of mt_32.dll by ordinal, its other operations and those of
# mthy_32.dll by name. (Its export table is checked with the other DLLs'.)
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/binary_tables.cmake)
card_read_pe_tables(${OBJDUMP} ${LIBRARY})

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# What the driver must import from each device library.
set(by_ordinal_mt_32 1 2 5 18 21 22 25 28 31 32 33 35 37 38 39 40 41 42 43 118 119 120 121 122 123 124 127 148)
set(by_name_mt_32 IDCard_SetPhotoPath IDCard_ReadCard IDCard_GetCardInfo GetFileBase64Buffer DeleteOutputFile
    DeleteAllPicture GetTwoDimensionCode)
set(by_name_mthy_32 hy_open_device hy_set_scaner_backlight hy_GetTwoDimensionCode hy_close_device)
set(ordinals_mt_32 ${card_by_ordinal_mt_32.dll})
set(imported_mt_32 ${card_by_name_mt_32.dll})
set(imported_mthy_32 ${card_by_name_mthy_32.dll})

foreach(ordinal IN LISTS by_ordinal_mt_32)
  if(NOT ordinal IN_LIST ordinals_mt_32)
    fail("mt_32.dll ordinal ${ordinal} is not imported by ordinal")
  endif()
endforeach()
list(LENGTH ordinals_mt_32 n)
list(LENGTH by_ordinal_mt_32 expected)
if(NOT n EQUAL expected)
  fail("mt_32.dll: ${n} imports by ordinal (${ordinals_mt_32}), expected ${expected}")
endif()
foreach(dll_name mt_32 mthy_32)
  list(SORT imported_${dll_name})
  set(expected_names ${by_name_${dll_name}})
  list(SORT expected_names)
  if(NOT "${imported_${dll_name}}" STREQUAL "${expected_names}")
    fail("${dll_name}.dll imports by name: ${imported_${dll_name}}, expected ${expected_names}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "readerdrv imports:\n${failures}")
endif()
message(STATUS "readerdrv: device operations imported as agreed")
