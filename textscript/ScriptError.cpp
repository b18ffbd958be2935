/*
 * Carries script errors from the place of detection to the caller. Lower layers throw a line and a
 * formatted text; the catching code passes both on, and they leave as one general exception.
 */
#include "textscript/ScriptError.h"

#include <cstdarg>

#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/ExceptionHandle.h"

// The position is the error code, so entries must keep their order.
const char* const ScriptErrorTexts[kScriptErrorTextCount] = {
    "0000: None",
    "0001: 不明なコマンドです",
    "0002: 文字列の書き方に間違いがあります",
    "0003: ラベルはすでに定義されています",
    "0004: ラベルが定義されていません",
    "0005: 使われている変数は存在しません",
    "0006: パラメータの指定に間違いがあります",
    "0007: 対応する IF コマンドがありません",
    "0008: 対応する WHILE / SWITCH コマンドがありません",
    "0009: 計算式に間違いがあります",
    "0010: 音楽番号が範囲を超えています",
    "0011: CG番号が範囲を超えています",
    "0012: CGデータがロードされていません",
    "0013: スプライトが作成されていません",
    "0014: メニューが見つかりません",
    "0015: 文字列以外で全角文字が使われています",
};

const char* ScriptErrorText(int code) {
    return code >= 0 && code < kScriptErrorTextCount ? ScriptErrorTexts[code] : ScriptErrorTexts[0];
}

namespace TextScript {

ScriptError2::ScriptError2(int errorLine, const char* format, ...) : line(errorLine) {
    va_list ap;
    va_start(ap, format);
    cp932::VFormatBounded(text, sizeof text, format, ap);
    va_end(ap);
}

}  // namespace TextScript

void RaiseScriptFailure(const char* what, const char* fileName, int line, const char* text) {
    DebugPrintf("%s(%d): %s Error: %s\n", fileName, line, what, text);
    // The text goes through "%s", so percent signs in it are not read as formats.
    throw ExceptionHandle().SetSource(fileName, line).Format(0, nullptr, "%s", text);
}
