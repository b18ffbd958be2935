#pragma once

class ScriptStateGroup;

// Parses the group's text to its end and appends one node per statement;
// sets CompilingScript first. Returns 0; a syntax error leaves as an
// ExceptionHandle, errors of the lexer and the allocators as ScriptError2.
int ParseScript(ScriptStateGroup& group);

// Writes "<file>(-1): <message>" to the debugger, then throws an
// ExceptionHandle of type 0 naming the script and the reader's line.
[[noreturn]] void ParseError(const char* message);
