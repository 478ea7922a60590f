# Reads GBK text and writes it with every non-ASCII character as octal escapes
# of its bytes; the first argument names the original file for a #line.
# Both bytes of a character are escaped: a second byte may be "\" (0x5C).
# Octal escapes end after three digits, so what follows cannot join them.
local $/;
my $text = <STDIN>;
$text =~ s/([\x81-\xfe][\x40-\xfe]|[\x80-\xff])/join('', map { sprintf('\\%03o', ord) } split(\/\/, $1))/ge;
print "#line 1 \"$ARGV[0]\"\n", $text;
