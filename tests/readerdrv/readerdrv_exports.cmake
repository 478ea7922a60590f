# The driver's export table, Name=Ordinal, and the groups of names that share
# one function (one address).
set(READERDRV_EXPORTS
  Reader_Init=1 Reader_Exit=2 Reader_LoadKey=3 Reader_Request=4 Reader_Anticoll=5 Reader_Select=6
  Reader_SearchCard=7 Reader_SearchCard1=8 Reader_Authentication=9 Reader_Reset=10 Reader_Read=11
  Reader_Write=12 Reader_Halt=13 Reader_Initval=14 Reader_Readval=15 Reader_Increment=16 Reader_Decrement=17
  Reader_Restore=18 Reader_Transfer=19 Reader_Beep=20 Reader_Config_Card=21 Reader_SetCpuPara=22
  Reader_ProReset=23 Reader_ProHalt=24 Reader_ProCpuCommand=25 Reader_CpuReset=26 Reader_CpuApdu=27
  Reader_RemoveCard=28 Reader_DownloadMainKey=29 Reader_DownloadUserKey=30 Reader_GetPlanPin=31
  Reader_GetEnPin=32 Reader_Config=33 Reader_GetPIDInfo=34 Reader_GetQrInfo=35)
set(READERDRV_SHARED_NAMES
  "Reader_Request,Reader_Anticoll,Reader_Select" "Reader_Reset,Reader_Config_Card")
