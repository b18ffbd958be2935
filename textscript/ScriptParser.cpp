/*
 * Turns a script's text into a list of command nodes, looking one token ahead. Parse picks a rule
 * by the current token; the rule checks its arguments and copies them into a small buffer, which
 * Finish hangs on a new node at the end of the group's list. The group is both the text source for
 * LexToken and the owner of the nodes and argument text. CompilingScript has to be set before the
 * first token is read, because ParseError takes the file name and line from it. A syntax error
 * leaves as an exception, so parsing does not resume at the next line.
 */
#include "textscript/ScriptParser.h"

#include <initializer_list>
#include <new>
#include <string>

#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"
#include "textscript/ScriptLexer.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"

void ParseError(const char* message) {
    ScriptStateGroup* group = CompilingScript;
    const char* file = group ? group->FileName() : "";
    // The debugger line carries -1; the error record carries the real line.
    DebugPrintf("%s(%d): %s\n", file, -1, message);
    // The message goes through "%s", so a percent sign in it is printed and not read as a format.
    throw ExceptionHandle().SetSource(file, group ? group->Line() : 0).Format(0, nullptr, "%s", message);
}

namespace {

// A recursive-descent reading of the grammar, one command line at a time,
// that builds the same nodes at the same moments as the table-driven parser
// and reports the same messages: a command's node is made once its closing
// NL has been read; a page break's node once the first token after the run
// of empty and comment lines has been read.
class Parser {
public:
    explicit Parser(ScriptStateGroup& group) : group_(group) {}

    // At the top of the loop token_ is the first token no rule has used, and each rule must leave
    // it so. End is accepted only here, between statements; in the middle of a command it fails
    // that rule's checks.
    void Parse() {
        Next();
        for (;;) {
            switch (token_) {
                case ScriptToken::End:
                    return;
                case ScriptToken::NL:
                case ScriptToken::CMT1:
                case ScriptToken::CMT2:
                    EmptyLines();
                    break;
                default:
                    Command();
                    break;
            }
        }
    }

private:
    // PJP takes the most arguments, three names; a rule with a fourth would end in the overflow
    // error of TakeValue.
    static constexpr int kMaxArgs = 3;

    void Next() { token_ = LexToken(&value_, group_); }

    // A syntax error at the current token. The start of a statement accepts
    // more than four tokens, so its message lists none.
    [[noreturn]] void Unexpected(std::initializer_list<int> expected = {}) {
        std::string message;
        try {
            message = "parse error, unexpected ";
            message += TokenName(token_);
            // The first name follows ", expecting " and later ones follow " or "; an empty list
            // adds nothing.
            const char* separator = ", expecting ";
            if (expected.size() < 5) {
                for (int t : expected) {
                    message += separator;
                    message += TokenName(t);
                    separator = " or ";
                }
            }
        } catch (const std::bad_alloc&) {
            ParseError("parse error; also virtual memory exhausted");
        }
        ParseError(message.c_str());
    }

    // Only checks: the token stays current, so the caller still has to read on.
    void Expect(int token) {
        if (token_ != token) Unexpected({token});
    }

    // Takes the value of the current IDENTIFIER or MESSAGE into the group's
    // memory, then reads the next token.
    void TakeValue() {
        if (argCount_ >= kMaxArgs) ParseError("parser stack overflow");
        // The copy has to come before Next, which can overwrite the shared TokenText with the
        // following token.
        args_[argCount_] = MakeTextExp(group_, ScriptExp::kText, TokenText, TokenLength);
        argLengths_[argCount_] = TokenLength;
        ++argCount_;
        Next();
    }

    void Identifier() {
        if (token_ != ScriptToken::IDENTIFIER) Unexpected({ScriptToken::IDENTIFIER});
        TakeValue();
    }

    void Message() {
        if (token_ != ScriptToken::MESSAGE) Unexpected({ScriptToken::MESSAGE});
        TakeValue();
    }

    // The closing NL has been read: make the node with the arguments taken.
    // The caller reads the next token once the rule's checks are done.
    ScriptState* Finish(uint8_t type, char op = 0) {
        // Checked before NewState, so a line with a wrong ending adds no node.
        Expect(ScriptToken::NL);
        ScriptState* node = group_.NewState();
        node->type = type;
        node->op = op;
        // Append gives the node its group; AddArg throws on a node without one.
        group_.Append(node);
        for (int i = 0; i < argCount_; ++i) node->AddArg(nullptr, args_[i]);
        return node;
    }

    // A run of any length makes one page break: a blank line, a comment line and another blank
    // line give a single PAGE node. The NL that ends a command is used up by Command, so commands
    // on adjoining lines have no page between them.
    void EmptyLines() {
        do {
            if (token_ != ScriptToken::NL) {
                Next();  // past CMT1 or CMT2
                Expect(ScriptToken::NL);
            }
            Next();
        } while (token_ == ScriptToken::NL || token_ == ScriptToken::CMT1 || token_ == ScriptToken::CMT2);
        ScriptState* page = group_.NewState();
        page->type = ScriptCommand::PAGE;
        group_.Append(page);
    }

    // Next comes last, so checks made after Finish raise their error before the lexer touches the
    // following statement.
    void Command() {
        CommandLine();
        Next();
    }

    void CommandLine() {
        // Arguments of the previous command stay in args_, but nothing at or past argCount_ is
        // read.
        argCount_ = 0;
        int keyword = token_;
        switch (keyword) {
            case ScriptToken::MESSAGE:
                // The message token is itself the argument, so there is no keyword to step over.
                TakeValue();
                Finish(ScriptCommand::MESSAGE);
                return;
            case ScriptToken::SEL:
                Next();
                Identifier();
                Message();
                Finish(ScriptCommand::SEL);
                return;
            case ScriptToken::RMS:
            case ScriptToken::CLM:
                Next();
                Message();
                Finish(keyword == ScriptToken::RMS ? ScriptCommand::RMS : ScriptCommand::CLM);
                return;
            case ScriptToken::GRP:
                Next();
                Identifier();
                // The second name is optional. It is tested here and not through Identifier so
                // that the error lists both accepted tokens.
                if (token_ != ScriptToken::NL) {
                    if (token_ != ScriptToken::IDENTIFIER) Unexpected({ScriptToken::IDENTIFIER, ScriptToken::NL});
                    TakeValue();
                }
                Finish(ScriptCommand::GRP);
                return;
            case ScriptToken::END:
            case ScriptToken::END1:
            case ScriptToken::END2: {
                Next();
                if (token_ != ScriptToken::NL) {
                    if (token_ != ScriptToken::IDENTIFIER) Unexpected({ScriptToken::IDENTIFIER, ScriptToken::NL});
                    TakeValue();
                }
                uint8_t type = keyword == ScriptToken::END    ? ScriptCommand::END
                               : keyword == ScriptToken::END1 ? ScriptCommand::END1
                                                              : ScriptCommand::END2;
                Finish(type);
                return;
            }
            case ScriptToken::PJP: {
                Next();
                Identifier();
                // Kept before Next replaces token_; operator tokens are their own byte value, so
                // the later cast to char loses nothing.
                int op = token_;
                if (op != '=' && op != '<' && op != '>') Unexpected({'=', '<', '>'});
                Next();
                Identifier();
                Identifier();
                Finish(ScriptCommand::PJP, static_cast<char>(op));
                // The first two names are the variables compared; the third is the label to jump
                // to and is not declared. Declaring after Finish means a malformed line declares
                // nothing.
                DeclareVariable(args_[0]->text);
                DeclareVariable(args_[1]->text);
                return;
            }
            case ScriptToken::PST: {
                Next();
                Identifier();
                int op = token_;
                if (op != '=' && op != '+' && op != '-') Unexpected({'=', '+', '-'});
                Next();
                Identifier();
                Finish(ScriptCommand::PST, static_cast<char>(op));
                // Only the target is a variable. The second argument is tested for a leading digit
                // when the node runs, not here.
                DeclareVariable(args_[0]->text);
                return;
            }
            case ScriptToken::RST:
            case ScriptToken::RSX:
                Next();
                Identifier();
                Finish(keyword == ScriptToken::RST ? ScriptCommand::RST : ScriptCommand::RSX);
                // The length is in bytes. The node is already in the list when this error is
                // thrown.
                if (argLengths_[0] != 1) ParseError("変数名は１文字にして下さい");
                return;
            case ScriptToken::S1M:
            case ScriptToken::S2M:
            case ScriptToken::DOF:
            case ScriptToken::TOF:
            case ScriptToken::SED:
                Next();
                Finish(NoArgumentCommand(keyword));
                return;
            default:
                break;
        }
        uint8_t type = OneNameCommand(keyword);
        // RETURN can serve as the "no match" mark because no keyword maps to it.
        if (type == ScriptCommand::RETURN) Unexpected();  // no command starts with this token
        Next();
        Identifier();
        Finish(type);
        if (keyword == ScriptToken::RSP || keyword == ScriptToken::DON) DeclareVariable(args_[0]->text);
    }

    // Every keyword not listed becomes SED, so a new command without arguments needs a case here
    // as well as in CommandLine.
    static uint8_t NoArgumentCommand(int keyword) {
        switch (keyword) {
            case ScriptToken::S1M:
                return ScriptCommand::S1M;
            case ScriptToken::S2M:
                return ScriptCommand::S2M;
            case ScriptToken::DOF:
                return ScriptCommand::DOF;
            case ScriptToken::TOF:
                return ScriptCommand::TOF;
            default:
                return ScriptCommand::SED;
        }
    }

    // The node type of a command written as its keyword and one name, or
    // RETURN for a token that starts no such command.
    static uint8_t OneNameCommand(int keyword) {
        switch (keyword) {
            case ScriptToken::CHR:
                return ScriptCommand::CHR;
            case ScriptToken::CHL:
                return ScriptCommand::CHL;
            case ScriptToken::LGR:
                return ScriptCommand::LGR;
            case ScriptToken::WAV:
                return ScriptCommand::WAV;
            case ScriptToken::VOI:
            case ScriptToken::VOI2:
                return ScriptCommand::VOI;
            case ScriptToken::S1A:
                return ScriptCommand::S1A;
            case ScriptToken::S1B:
                return ScriptCommand::S1B;
            case ScriptToken::S2A:
                return ScriptCommand::S2A;
            case ScriptToken::S2B:
                return ScriptCommand::S2B;
            case ScriptToken::FLS:
                return ScriptCommand::FLS;
            case ScriptToken::JMP:
                return ScriptCommand::JMP;
            case ScriptToken::RJP:
                return ScriptCommand::RJP;
            case ScriptToken::RSP:
                return ScriptCommand::RSP;
            case ScriptToken::SFS:
                return ScriptCommand::SFS;
            case ScriptToken::DGR:
                return ScriptCommand::DGR;
            case ScriptToken::DON:
                return ScriptCommand::DON;
            case ScriptToken::IVG:
                return ScriptCommand::IVG;
            case ScriptToken::SSL:
                return ScriptCommand::SSL;
            case ScriptToken::LAB:
                return ScriptCommand::LAB;
            default:
                return ScriptCommand::RETURN;
        }
    }

    ScriptStateGroup& group_;
    int token_ = 0;
    const char* value_ = nullptr;
    // Points into the group's memory, so the parser frees nothing.
    ScriptExp* args_[kMaxArgs] = {};
    size_t argLengths_[kMaxArgs] = {};
    int argCount_ = 0;
};

}  // namespace

// Failure is reported only by exceptions. CompilingScript still points to the group afterwards,
// and nodes appended before an error stay in its list.
int ParseScript(ScriptStateGroup& group) {
    CompilingScript = &group;
    Parser(group).Parse();
    return 0;
}
