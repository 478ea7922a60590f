# How the driver imports the device libraries on Windows. The card and PIN-pad
# operations of mt_32.dll are imported by ordinal (the maker's names for them
# are not part of the interface), the rest by name. Each row: name, ordinal or
# "-" for an import by name, and the argument count, from which the i686
# __stdcall name (name@bytes) is formed; dlltool -k drops the @bytes again for
# imports by name.
set(READERDRV_MT_32_IMPORTS
  "dev_open 1 2" "dev_close 2 1" "dev_beep 5 4"
  "rf_activate 18 5" "rf_transceive 21 5" "rf_halt_cpu 22 1" "rf_find 31 3" "rf_halt 42 1"
  "sam_reset 25 5" "sam_transceive 28 6" "sam_release 148 2"
  "m1_authenticate 32 4" "m1_read 33 3" "m1_write 35 3" "m1_init_value 37 3" "m1_read_value 38 3"
  "m1_increment 39 3" "m1_decrement 40 3" "m1_transfer 41 2" "m1_restore 43 2"
  "pad_load_main_key 118 4" "pad_load_work_key 119 5" "pad_select_work_key 120 3" "pad_set_pin_length 121 2"
  "pad_set_timeout 122 2" "pad_read_plain_pin 123 3" "pad_read_pin_block 124 4" "pad_set_mode 127 1"
  "IDCard_SetPhotoPath - 1" "IDCard_ReadCard - 2" "IDCard_GetCardInfo - 3" "GetFileBase64Buffer - 2"
  "DeleteOutputFile - 0" "DeleteAllPicture - 0" "GetTwoDimensionCode - 3")
set(READERDRV_MTHY_32_IMPORTS
  "hy_open_device - 2" "hy_set_scaner_backlight - 2" "hy_GetTwoDimensionCode - 3" "hy_close_device - 1")

# readerdrv_import_def(<out.def> <dll name> <rows>...): the import .def for
# this target's architecture.
function(readerdrv_import_def out dll)
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  foreach(row ${ARGN})
    string(REPLACE " " ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 ordinal)
    list(GET fields 2 argumentCount)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      math(EXPR bytes "${argumentCount} * 4")
      set(name "${name}@${bytes}")
    endif()
    if(ordinal STREQUAL "-")
      string(APPEND text "  ${name}\n")
    else()
      string(APPEND text "  ${name} @${ordinal} NONAME\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${out} CONTENT "${text}")
endfunction()
