#!/usr/bin/env python3
"""Reads the citizen card on the reader through cardapp with ctypes and prints
the six holder fields, decoded from GBK.

    python3 read_card.py [LIBRARY]

LIBRARY is the card library's file (default: libcardapp.so.1, or cardapp.dll
on Windows, found the system's usual way). Exit status: 0 read, 1 the card
library reported a failure, 2 its line was not six fields each ended by "|".
"""
import ctypes
import sys

HOLDER_INFO_SIZE = 119  # CARD_HOLDER_INFO_SIZE in cardapp.h
MESSAGE_SIZE = 84       # CARD_MESSAGE_SIZE
# The fields of the line, in order, by their names in cardread --json.
FIELDS = ("card_number", "holder_name", "identity_number", "identity_type", "sex", "contact_card_number")
SEPARATOR = "|"  # ends every field, the last one too


def load(path):
    if sys.platform == "win32":
        # __stdcall: the callee removes the arguments.
        return ctypes.WinDLL(path or "cardapp.dll")
    return ctypes.CDLL(path or "libcardapp.so.1")


def main():
    card = load(sys.argv[1] if len(sys.argv) > 1 else None)
    card.CardReadCardInfo.argtypes = [ctypes.c_char_p]
    card.CardReadCardInfo.restype = ctypes.c_int32
    card.CardGetErrMessage.argtypes = [ctypes.c_int32, ctypes.c_char_p]
    card.CardGetErrMessage.restype = ctypes.c_int32

    info = ctypes.create_string_buffer(HOLDER_INFO_SIZE)
    result = card.CardReadCardInfo(info)
    if result != 0:
        message = ctypes.create_string_buffer(MESSAGE_SIZE)
        card.CardGetErrMessage(result, message)
        print("failure %d: %s" % (result, message.value.decode("gbk")))
        return 1
    # Decoded first: the second byte of a GBK character may be "|" itself.
    values = info.value.decode("gbk").split(SEPARATOR)
    if len(values) != len(FIELDS) + 1 or values[-1] != "":
        print('failure: the holder line is not six fields each ended by "%s"' % SEPARATOR)
        return 2
    for name, value in zip(FIELDS, values):
        print("%s=%s" % (name, value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
