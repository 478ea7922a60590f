// P/Invoke declarations of cardapp for .NET callers (32-bit process on
// Windows: the library is i686). Texts are GBK: decode them with
// Encoding.GetEncoding(936) (on .NET Core, register
// CodePagesEncodingProvider.Instance first).
//
//   var info = new byte[CardApp.HolderInfoSize];
//   int result = CardApp.CardReadCardInfo(info);
//   string line = Encoding.GetEncoding(936).GetString(info, 0, Array.IndexOf(info, (byte)0));
//   string[] fields = CardApp.SplitHolderLine(line);  // null: not the six fields
using System;
using System.Runtime.InteropServices;

public static class CardApp
{
    public const int HolderInfoSize = 119;  // CARD_HOLDER_INFO_SIZE
    public const int MessageSize = 84;      // CARD_MESSAGE_SIZE
    public const int QrTextSize = 1024;     // CARD_QR_TEXT_SIZE
    public const int QrScanParam = 20;      // CARD_QR_SCAN_PARAM

    // The fields of the holder line, in order, by their names in cardread
    // --json; each is ended by HolderSeparator, the last one too.
    public static readonly string[] HolderFieldNames =
        { "card_number", "holder_name", "identity_number", "identity_type", "sex", "contact_card_number" };
    public const char HolderSeparator = '|';

    // The six fields of a decoded holder line, or null when it is not six
    // fields each ended by "|".
    public static string[] SplitHolderLine(string line)
    {
        string[] parts = line.Split(HolderSeparator);
        if (parts.Length != HolderFieldNames.Length + 1 || parts[HolderFieldNames.Length].Length != 0) return null;
        Array.Resize(ref parts, HolderFieldNames.Length);
        return parts;
    }

    public const int Ok = 0;
    public const int SearchCardFailed = -200006;  // CARD_E_SEARCH_CARD
    public const int LibraryLoadFailed = -200100; // CARD_E_LIBRARY_LOAD

    [DllImport("cardapp.dll", CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    public static extern int CardGetErrMessage(int code, [Out] byte[] message);

    [DllImport("cardapp.dll", CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    public static extern int CardReadCardInfo([Out] byte[] info);

    [DllImport("cardapp.dll", CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    public static extern int CardGetQrInfo(int scanParam, [Out] byte[] qrText);
}
