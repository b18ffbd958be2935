#pragma once
#include <cstddef>

#include "textscript/ScriptReader.h"

// Token codes of the script grammar; single characters are their own byte value.
struct ScriptToken {
    enum : int {
        End = 0,
        IDENTIFIER = 257,
        MESSAGE,
        NL,
        LEXERROR,  // never produced
        SEL,
        RMS,
        CLM,
        GRP,
        CHR,
        CHL,
        LGR,
        WAV,
        VOI,
        JMP,
        RJP,
        PJP,
        PST,
        RSP,
        RST,
        RSX,
        SFS,
        DON,
        DOF,
        TOF,
        IVG,
        SSL,
        END,
        END1,
        END2,
        SED,
        DGR,
        LAB,
        CMT1,
        CMT2,
        VOI2,
        FLS,
        S1A,
        S1B,
        S1M,
        S2A,
        S2B,
        S2M,
    };
};

// The token and line buffer shared by the lexer and the branch-table reader:
// 1023 characters and the terminating zero.
inline constexpr size_t kTokenTextSize = 1024;
extern char TokenText[kTokenTextSize];
// Length of the text in TokenText after the last token that filled it.
extern size_t TokenLength;

struct KeywordEntry {
    const char* name;  // null ends the table
    int token;
};
// The 35 command keywords in their fixed order, ended by an empty entry.
extern const KeywordEntry KeywordTable[36];

// The keyword token of an upper-case word, or 0 when it is none.
int FindKeyword(const char* word, size_t length);

// The next token of the text. For IDENTIFIER, MESSAGE, CMT1 and CMT2 the
// value is TokenText (the caller copies what it keeps); otherwise it is left
// unchanged. A message, comment or word longer than TokenText holds, and a
// word after a dot that is no keyword, raise TextScript::ScriptError2 with
// the line.
int LexToken(const char** value, ScriptReader& reader);

// The name of a token in parse-error messages ("IDENTIFIER", "'='", "$" ...).
const char* TokenName(int token);
