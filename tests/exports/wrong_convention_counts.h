// The argument count of the one export of wrong_convention.dll.
CARD_EXPORT_ARGUMENTS(wrong_convention, WrongConvention, 2)
