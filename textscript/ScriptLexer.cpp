/*
 * Splits script text into tokens for the compiler. Each call to the lexer takes one token from the
 * reader and leaves its text, if it has one, in a shared buffer. Characters read too far are
 * pushed back, last one first, so the order of those calls matters. Line ends are given back after
 * comments and messages, so that each still yields its own line break token.
 */
#include "textscript/ScriptLexer.h"

#include <cstring>

#include "foundation/Cp932.h"
#include "textscript/ScriptError.h"

static_assert(ScriptToken::SEL == 261 && ScriptToken::LAB == 288 && ScriptToken::FLS == 292 && ScriptToken::S2M == 298);

// Shared by all readers and overwritten by later tokens: a caller must copy a value before asking
// for the next token.
char TokenText[kTokenTextSize];
size_t TokenLength;

// 35 keywords and a null name that ends the search.
const KeywordEntry KeywordTable[36] = {
    {"GRP", ScriptToken::GRP}, {"CHR", ScriptToken::CHR},   {"CHL", ScriptToken::CHL},   {"LAB", ScriptToken::LAB},
    {"WAV", ScriptToken::WAV}, {"PST", ScriptToken::PST},   {"SEL", ScriptToken::SEL},   {"RMS", ScriptToken::RMS},
    {"CLM", ScriptToken::CLM}, {"LGR", ScriptToken::LGR},   {"VOI", ScriptToken::VOI},   {"FLS", ScriptToken::FLS},
    {"JMP", ScriptToken::JMP}, {"RJP", ScriptToken::RJP},   {"PJP", ScriptToken::PJP},   {"RSP", ScriptToken::RSP},
    {"RST", ScriptToken::RST}, {"RSX", ScriptToken::RSX},   {"SFS", ScriptToken::SFS},   {"DON", ScriptToken::DON},
    {"DOF", ScriptToken::DOF}, {"TOF", ScriptToken::TOF},   {"IVG", ScriptToken::IVG},   {"SSL", ScriptToken::SSL},
    {"END", ScriptToken::END}, {"END1", ScriptToken::END1}, {"END2", ScriptToken::END2}, {"SED", ScriptToken::SED},
    {"DGR", ScriptToken::DGR}, {"S1A", ScriptToken::S1A},   {"S1B", ScriptToken::S1B},   {"S1M", ScriptToken::S1M},
    {"S2A", ScriptToken::S2A}, {"S2B", ScriptToken::S2B},   {"S2M", ScriptToken::S2M},   {nullptr, 0},
};

int FindKeyword(const char* word, size_t length) {
    if (length < 3 || length > 4) return 0;
    for (const KeywordEntry* k = KeywordTable; k->name; ++k) {
        // Comparing the lengths first keeps "END" from matching "END1".
        if (std::strlen(k->name) == length && cp932::EqualsNoCase(std::string_view(word, length), k->name))
            return k->token;
    }
    return 0;
}

namespace {

// Appends a byte to TokenText; a text that would not leave room for the
// terminating zero is an error naming the line.
inline void Append(ScriptReader& reader, size_t& n, int c) {
    if (n + 1 >= kTokenTextSize) reader.RaiseTooLong(kTokenTextSize - 1);
    TokenText[n++] = static_cast<char>(c);
}

// Gives back the end of a line: its line break, or at the end of the text the
// zero followed by a line break, so that the end of the text stands for the
// line break of a last line.
inline void GiveBackLineEnd(ScriptReader& reader, int c) {
    if (c == 0) {
        reader.UnreadChar(0);
        // Pushed back last, so it is read first; the zero then ends the text on the following
        // call.
        reader.UnreadChar('\n');
    } else {
        reader.UnreadChar(c);
    }
}

// The rest of the line into TokenText; the line end is given back.
void ReadRestOfLine(ScriptReader& reader) {
    size_t n = 0;
    int c = reader.ReadLineInto(TokenText, kTokenTextSize, n);
    TokenLength = n;
    GiveBackLineEnd(reader, c);
}

// The lines that follow, each beginning with a lead byte, joined with LF.
void ReadMessage(ScriptReader& reader) {
    size_t n = 0;
    for (;;) {
        // n is carried from line to line, so each line is appended behind the one before and the
        // size limit holds for the whole message.
        int c = reader.ReadLineInto(TokenText, kTokenTextSize, n);
        // At the end of the text nothing more is read; the zero itself is given back below.
        int next = c == 0 ? 0 : reader.ReadChar();
        if (cp932::IsLeadByte(static_cast<unsigned char>(next))) {
            reader.UnreadChar(next);
            Append(reader, n, '\n');
            continue;
        }
        reader.UnreadChar(next);
        reader.UnreadChar('\n');
        TokenText[n] = '\0';
        TokenLength = n;
        return;
    }
}

inline void UpperCaseToken() {
    for (size_t i = 0; i < TokenLength; ++i) TokenText[i] = cp932::ToUpperAscii(TokenText[i]);
}

}  // namespace

// value is set only for tokens that carry text: comments, messages and identifiers. For the others
// it keeps what it held, so it must not be read after them.
int LexToken(const char** value, ScriptReader& reader) {
    reader.SkipBlanks();
    int c = reader.ReadChar();
    for (;;) {
        if (c == 0) return ScriptToken::End;
        // Must come before the lead byte test, since 0x81 is itself a lead byte and the comment
        // mark 0x81 0x94 would start a message.
        if (c == 0x81) {
            int d = reader.ReadChar();
            if (d == 0x94) {
                ReadRestOfLine(reader);
                *value = TokenText;
                return ScriptToken::CMT1;
            }
            // The second byte goes back before the first is pushed back below, so the message
            // reads the pair in its proper order.
            reader.UnreadChar(d);
        }
        if (cp932::IsLeadByte(static_cast<unsigned char>(c))) {
            reader.UnreadChar(c);
            ReadMessage(reader);
            *value = TokenText;
            return ScriptToken::MESSAGE;
        }
        if (c == '\n') return ScriptToken::NL;
        if (c == '@') return ScriptToken::VOI2;
        // One slash is a token of its own, two or three start a comment that is dropped, and four
        // or more start one that is returned with its text.
        if (c == '/') {
            int d = reader.ReadChar();
            if (d != '/') {
                reader.UnreadChar(d);
                return '/';
            }
            int e = reader.ReadChar();
            if (e == '/') {
                e = reader.ReadChar();
                if (e == '/') {
                    ReadRestOfLine(reader);
                    *value = TokenText;
                    return ScriptToken::CMT2;
                }
            }
            // Two or three slashes: the rest of the line is dropped.
            while (e != '\n' && e != 0) e = reader.ReadChar();
            GiveBackLineEnd(reader, e);
            reader.SkipBlanks();
            // This is the line break just given back, so the next pass returns NL: "A//b" yields A
            // and then NL, also on the last line of the text.
            c = reader.ReadChar();
            continue;
        }
        break;
    }
    if (c == '.') {
        int d = reader.ReadChar();
        if (ScriptReader::IsLetter(d) || d == '_') {
            reader.UnreadChar(d);
            TokenLength = reader.ReadWord(TokenText, kTokenTextSize);
            UpperCaseToken();
            // Keywords are recognised only after a dot: ".grp" gives GRP, while a plain "grp"
            // becomes the identifier "GRP". An unknown word after a dot is an error, not an
            // identifier.
            if (int keyword = FindKeyword(TokenText, TokenLength)) return keyword;
            throw TextScript::ScriptError2(reader.Line(), "コマンド名が違います。");
        }
        // ".5" therefore reads as 5.
        c = d;  // the dot is dropped
    }
    // Numbers share the token type of names and are told apart by their text. "7UP" gives two
    // identifiers, "7" and then "UP".
    if (ScriptReader::IsDigit(c)) {
        reader.UnreadChar(c);
        TokenLength = reader.ReadDigits(TokenText, kTokenTextSize);
        *value = TokenText;
        return ScriptToken::IDENTIFIER;
    }
    if (ScriptReader::IsLetter(c)) {
        reader.UnreadChar(c);
        TokenLength = reader.ReadWord(TokenText, kTokenTextSize);
        UpperCaseToken();
        *value = TokenText;
        return ScriptToken::IDENTIFIER;
    }
    // Any other character is its own token, with its character code as the value.
    return c;
}

const char* TokenName(int token) {
    static const char* const kNames[] = {
        "IDENTIFIER", "MESSAGE", "NL",  "LEXERROR", "SEL", "RMS",  "CLM",  "GRP", "CHR", "CHL", "LGR",
        "WAV",        "VOI",     "JMP", "RJP",      "PJP", "PST",  "RSP",  "RST", "RSX", "SFS", "DON",
        "DOF",        "TOF",     "IVG", "SSL",      "END", "END1", "END2", "SED", "DGR", "LAB", "CMT1",
        "CMT2",       "VOI2",    "FLS", "S1A",      "S1B", "S1M",  "S2A",  "S2B", "S2M",
    };
    // The names are indexed by distance from IDENTIFIER: SEL is 261 and IDENTIFIER 257, so SEL is
    // entry 4. A new token needs its name at the matching place; this checks only the number of
    // entries, not their order.
    static_assert(sizeof kNames / sizeof kNames[0] == ScriptToken::S2M - ScriptToken::IDENTIFIER + 1);
    if (token == 0) return "$";
    if (token >= ScriptToken::IDENTIFIER && token <= ScriptToken::S2M) return kNames[token - ScriptToken::IDENTIFIER];
    switch (token) {
        case '=':
            return "'='";
        case '<':
            return "'<'";
        case '>':
            return "'>'";
        case '+':
            return "'+'";
        case '-':
            return "'-'";
        default:
            return "$undefined.";
    }
}
