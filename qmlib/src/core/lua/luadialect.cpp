// The script dialect translator: a Lua lexer and a parser of the whole grammar that records
// text edits at token boundaries, then writes the source again with the edits applied.
//
// continue: a loop whose body continues is given an inner block that the continue leaves,
//   while c do BODY end  ->  while c do repeat BODY until true end
// with `continue` -> `do break end`. When the body also breaks, a flag carries the break out:
//   `do __qmbreak = true break end`, and after the inner block `if __qmbreak then break end`.
//   In a repeat loop the until condition is then evaluated outside the body's block, so it sees
//   the globals rather than the body's locals, as the older interpreter generation did.
// a << b, a >> b  ->  the engine's shift functions, lshift(a, b) and rshift(a, b).
// L"text", L'text' -> "text", 'text'.
#include "lua/luadialect.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "lua/luacompat.h"

namespace {

// Keywords have no kind of their own: they come out as kTokName and the parser tells them apart by
// text, which lets `continue` stay usable as a name.
enum ETokenKind { kTokName, kTokNumber, kTokString, kTokOp, kTokEOF };

// Holds offsets into the source, not text, so the source buffer has to outlive the token list.
// Tokens are in source order and do not overlap; Write relies on that to copy the gaps between
// them.
struct TToken {
    ETokenKind kind;
    size_t start;  // first byte; for a wide string the 'L'
    size_t end;
    int line;
    bool wide = false;
};

// Raised inside the translator only; TranslateLuaDialect turns it into its result.
struct TDialectError {
    int line;
    std::string message;
};

// Leaves space and comments out of the token list but not out of the output, since Write copies
// whatever lies between tokens. Position, line count and failure flag are not reset, so an object
// serves one Run.
class TLexer {
public:
    TLexer(char const* source, size_t size) : mSrc(source), mSize(size) {}

    // False on a lexical error; mError describes it.
    bool Run(std::vector<TToken>& tokens) {
        while (true) {
            SkipSpaceAndComments();
            if (mFailed) return false;
            if (mPos >= mSize) break;
            if (!LexToken(tokens)) return false;
        }
        // The list ends in a zero-length token. The parser can then read the current token without
        // a bounds check, and Write copies the text after the last real token through it.
        tokens.push_back({kTokEOF, mSize, mSize, mLine});
        return true;
    }

    TDialectError mError;

private:
    // Bytes are widened through unsigned char so that a byte of 0xFF differs from the -1 returned
    // past the end; a zero byte in the source is an ordinary character.
    int Peek(size_t ahead = 0) const {
        return mPos + ahead < mSize ? static_cast<unsigned char>(mSrc[mPos + ahead]) : -1;
    }
    bool IsNewline(int c) const { return c == '\n' || c == '\r'; }

    // Lua counts "\n", "\r", "\r\n" and "\n\r" as one line end each.
    void SkipNewline() {
        int first = Peek();
        mPos++;
        if (IsNewline(Peek()) && Peek() != first) mPos++;
        mLine++;
    }

    void Fail(std::string const& message, size_t from) {
        size_t n = mPos > from ? mPos - from : 0;
        if (n > 20) n = 20;
        mError = {mLine, message + " near '" + std::string(mSrc + from, n) + "'"};
        mFailed = true;
    }

    // The level of a long bracket [==[ at mPos, or -1.
    int LongBracketLevel() const {
        // p starts past the first bracket. For `[==[` the scan stops at p = 3 on the second
        // bracket, giving level 2; `[[` gives 0 and `[=x` gives -1.
        size_t p = 1;
        while (Peek(p) == '=') p++;
        return Peek(p) == '[' ? static_cast<int>(p - 1) : -1;
    }

    void SkipLongBracket(int level, char const* what) {
        size_t from = mPos;
        mPos += level + 2;
        while (true) {
            int c = Peek();
            if (c < 0) {
                Fail(std::string("unfinished long ") + what, from);
                return;
            }
            if (IsNewline(c)) {
                SkipNewline();
            } else if (c == ']') {
                size_t p = 1;
                while (Peek(p) == '=') p++;
                if (Peek(p) == ']' && static_cast<int>(p - 1) == level) {
                    mPos += p + 1;
                    return;
                }
                // Steps over one byte, because the next bracket may begin the real closer: in
                // `]]=]` at level 1 the first bracket fails and the second one matches.
                mPos++;
            } else {
                mPos++;
            }
        }
    }

    void SkipSpaceAndComments() {
        while (mPos < mSize && !mFailed) {
            int c = Peek();
            if (IsNewline(c)) {
                SkipNewline();
            } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                mPos++;
            } else if (c == '-' && Peek(1) == '-') {
                mPos += 2;
                int level = Peek() == '[' ? LongBracketLevel() : -1;
                if (level >= 0) {
                    SkipLongBracket(level, "comment");
                } else {
                    while (mPos < mSize && !IsNewline(Peek())) mPos++;
                }
            } else {
                return;
            }
        }
    }

    static bool IsNameStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsNameChar(int c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
    static bool IsDigit(int c) { return c >= '0' && c <= '9'; }

    // Called with mPos on the quote. start may lie one byte earlier, on the `L` of a wide string,
    // so that the token covers the prefix and Write can drop it.
    bool LexQuoted(std::vector<TToken>& tokens, size_t start, bool wide) {
        int line = mLine;
        int quote = Peek();
        size_t from = mPos;
        mPos++;
        while (true) {
            int c = Peek();
            if (c < 0 || IsNewline(c)) {
                Fail("unfinished string", from);
                return false;
            }
            mPos++;
            if (c == quote) break;
            // The byte after a backslash is consumed without being tested as a delimiter, so an
            // escaped quote does not close the string. An escaped line end goes through
            // SkipNewline to keep the line count right.
            if (c == '\\') {
                if (IsNewline(Peek())) {
                    SkipNewline();
                } else if (Peek() >= 0) {
                    mPos++;
                }
            }
        }
        tokens.push_back({kTokString, start, mPos, line, wide});
        return true;
    }

    bool LexToken(std::vector<TToken>& tokens) {
        size_t start = mPos;
        int c = Peek();
        // The quote has to follow directly; `L "x"` with a space stays a call of L. A name like
        // `XL` is taken whole further down, so its last letter cannot start a wide string.
        if (c == 'L' && (Peek(1) == '"' || Peek(1) == '\'')) {
            mPos++;
            return LexQuoted(tokens, start, true);
        }
        if (IsNameStart(c)) {
            while (IsNameChar(Peek())) mPos++;
            tokens.push_back({kTokName, start, mPos, mLine});
            return true;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
            // As Lua reads numerals: digits and dots, an exponent sign, then any name characters.
            while (IsDigit(Peek()) || Peek() == '.') mPos++;
            // `1e+5` is one token, while in `0xe+1` the digits stop at `x`, the `e` is taken as a
            // name character and `+` becomes an operator.
            if (Peek() == 'e' || Peek() == 'E') {
                mPos++;
                if (Peek() == '+' || Peek() == '-') mPos++;
            }
            while (IsNameChar(Peek())) mPos++;
            tokens.push_back({kTokNumber, start, mPos, mLine});
            return true;
        }
        if (c == '"' || c == '\'') return LexQuoted(tokens, start, false);
        if (c == '[') {
            int level = LongBracketLevel();
            if (level >= 0) {
                int line = mLine;
                SkipLongBracket(level, "string");
                if (mFailed) return false;
                tokens.push_back({kTokString, start, mPos, line});
                return true;
            }
        }
        mPos += OperatorLength(c);
        tokens.push_back({kTokOp, start, mPos, mLine});
        return true;
    }

    // Tries the longest match first. With `==` as one token, a single token of lookahead tells `x
    // = 1` from `x == 1` in a table.
    size_t OperatorLength(int c) const {
        int next = Peek(1);
        if (c == '.' && next == '.') return Peek(2) == '.' ? 3 : 2;
        if ((c == '=' || c == '~') && next == '=') return 2;
        if (c == '<' && (next == '=' || next == '<')) return 2;
        if (c == '>' && (next == '=' || next == '>')) return 2;
        return 1;
    }

    char const* mSrc;
    size_t mSize;
    size_t mPos = 0;
    int mLine = 1;
    bool mFailed = false;
};

// Binary operator priorities as (left, right): Lua's own, with the shifts between the
// comparisons and concatenation.
struct TBinaryPriority {
    std::string_view op;
    int left;
    int right;
};
// An operator continues an expression when its left value exceeds the current limit; its right
// value is the limit for its right operand. Equal values group to the left, while `..` (5, 4) and
// `^` (10, 9) group to the right because the same operator passes its own limit again.
constexpr TBinaryPriority kBinaryPriorities[] = {
    {"+", 6, 6}, {"-", 6, 6}, {"*", 7, 7}, {"/", 7, 7}, {"%", 7, 7}, {"^", 10, 9},
    {"..", 5, 4}, {"<<", 4, 4}, {">>", 4, 4}, {"==", 3, 3}, {"~=", 3, 3}, {"<", 3, 3},
    {"<=", 3, 3}, {">", 3, 3}, {">=", 3, 3}, {"and", 2, 2}, {"or", 1, 1},
};
// Below the left value of `^` and above the rest, so `-a ^ b` is `-(a ^ b)` while `-a * b` is
// `(-a) * b`.
constexpr int kUnaryPriority = 8;

// Recursive descent that records its edits per token index and leaves the source alone, so
// positions stay valid until Write joins the pieces. The source and the token list are not copied
// and must outlive the parser.
class TDialectParser {
public:
    TDialectParser(char const* source, std::vector<TToken> const& tokens)
        : mSrc(source), mTok(tokens), mBefore(tokens.size()), mAfter(tokens.size()),
          mReplace(tokens.size()), mReplaced(tokens.size(), false) {
        mLoops.emplace_back();
    }

    void Chunk() {
        Block();
        if (Cur().kind != kTokEOF) Error("'<eof>' expected");
    }

    std::string Write() const {
        std::string out;
        size_t done = 0;
        // Joins the untouched gap, the inserted prefix, the token or its replacement, and the
        // suffix. `a << b` thus becomes `lshift(a , b)`, with the spaces and line ends of the gaps
        // kept.
        for (size_t i = 0; i < mTok.size(); i++) {
            TToken const& t = mTok[i];
            out.append(mSrc + done, t.start - done);
            out += mBefore[i];
            if (mReplaced[i]) {
                out += mReplace[i];
            } else {
                size_t from = t.wide ? t.start + 1 : t.start;
                out.append(mSrc + from, t.end - from);
            }
            out += mAfter[i];
            done = t.end;
        }
        return out;
    }

private:
    // An open loop while its body is parsed. Breaks are noted by token position and edited later,
    // because a `continue` that makes the flag necessary may still follow them.
    struct TLoop {
        size_t bodyStart;  // the token after which the body begins ("do" or "repeat")
        bool continues = false;
        std::vector<size_t> breaks;
    };

    TToken const& Cur() const { return mTok[mPos]; }
    TToken const& Ahead() const { return mTok[mPos + 1 < mTok.size() ? mPos + 1 : mPos]; }
    std::string Text(TToken const& t) const {
        if (t.kind == kTokEOF) return "<eof>";
        size_t from = t.wide ? t.start + 1 : t.start;
        return std::string(mSrc + from, t.end - from);
    }
    std::string_view View(TToken const& t) const { return std::string_view(mSrc + t.start, t.end - t.start); }
    bool Is(TToken const& t, std::string_view text) const {
        return (t.kind == kTokName || t.kind == kTokOp) && View(t) == text;
    }
    bool Check(std::string_view text) const { return Is(Cur(), text); }
    void Next() {
        if (mPos + 1 < mTok.size()) mPos++;
    }
    bool Accept(char const* text) {
        if (!Check(text)) return false;
        Next();
        return true;
    }

    [[noreturn]] void Error(std::string const& message) const {
        throw TDialectError{Cur().line, message + " near '" + Text(Cur()) + "'"};
    }
    void Expect(char const* text) {
        if (!Accept(text)) Error(std::string("'") + text + "' expected");
    }
    void ExpectClosing(char const* what, char const* opener, int openLine) {
        if (Accept(what)) return;
        if (openLine == Cur().line) Error(std::string("'") + what + "' expected");
        Error(std::string("'") + what + "' expected (to close '" + opener + "' at line " +
              std::to_string(openLine) + ")");
    }

    // `continue` is not in the list, so IsNameToken accepts it, and `t.continue` or `local
    // continue` still parse as names.
    static bool IsKeyword(std::string_view s) {
        static constexpr std::string_view kKeywords[] = {
            "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
            "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
        for (std::string_view k : kKeywords) {
            if (s == k) return true;
        }
        return false;
    }
    bool IsNameToken(TToken const& t) const { return t.kind == kTokName && !IsKeyword(View(t)); }
    void ExpectName() {
        if (!IsNameToken(Cur())) Error("<name> expected");
        Next();
    }

    bool BlockFollows() const {
        return Cur().kind == kTokEOF || Check("else") || Check("elseif") || Check("end") ||
               Check("until");
    }

    void Block() {
        while (!BlockFollows()) {
            Statement();
            Accept(";");
        }
    }

    // `continue` is a statement unless what follows makes it a name in an assignment or a call.
    bool IsContinueStatement() const {
        if (!Is(Cur(), "continue")) return false;
        TToken const& next = Ahead();
        if (next.kind == kTokString) return false;
        static char const* const kNameFollowers[] = {"=", ",", ".", "[", "(", ":", "{"};
        for (char const* f : kNameFollowers) {
            if (Is(next, f)) return false;
        }
        return true;
    }

    void Statement() {
        int line = Cur().line;
        if (Check(";")) {
            Next();
        } else if (Accept("if")) {
            IfStatement(line);
        } else if (Accept("while")) {
            Expr();
            size_t doToken = mPos;
            Expect("do");
            LoopBody(doToken, "end", "while", line);
        } else if (Accept("do")) {
            Block();
            ExpectClosing("end", "do", line);
        } else if (Accept("for")) {
            ForStatement(line);
        } else if (Check("repeat")) {
            size_t repeatToken = mPos;
            Next();
            LoopBody(repeatToken, "until", "repeat", line);
            // Parsed after LoopBody has popped the loop, so the condition lies outside the
            // rewritten body: with a continue, `repeat B until c` becomes `repeat repeat B until
            // true until c`.
            Expr();
        } else if (Accept("function")) {
            ExpectName();
            while (Accept(".")) ExpectName();
            if (Accept(":")) ExpectName();
            FunctionBody(line);
        } else if (Accept("local")) {
            LocalStatement();
        } else if (Check("return")) {
            Next();
            if (!BlockFollows() && !Check(";")) ExprList();
        } else if (Check("break")) {
            if (mLoops.back().empty()) Error("no loop to break");
            mLoops.back().back().breaks.push_back(mPos);
            Next();
        } else if (IsContinueStatement()) {
            if (mLoops.back().empty()) Error("no loop to continue");
            mLoops.back().back().continues = true;
            // Lua 5.1 demands that `break` be the last statement of its block. The `do ... end`
            // gives it a block of its own, so statements may follow `continue`.
            Replace(mPos, "do break end");
            Next();
        } else {
            ExpressionStatement();
        }
    }

    void IfStatement(int line) {
        Expr();
        Expect("then");
        Block();
        while (Accept("elseif")) {
            Expr();
            Expect("then");
            Block();
        }
        if (Accept("else")) Block();
        ExpectClosing("end", "if", line);
    }

    void ForStatement(int line) {
        ExpectName();
        if (Accept("=")) {
            Expr();
            Expect(",");
            Expr();
            if (Accept(",")) Expr();
        } else {
            while (Accept(",")) ExpectName();
            Expect("in");
            ExprList();
        }
        size_t doToken = mPos;
        Expect("do");
        LoopBody(doToken, "end", "for", line);
    }

    void LocalStatement() {
        if (Accept("function")) {
            int line = Cur().line;
            ExpectName();
            FunctionBody(line);
            return;
        }
        ExpectName();
        while (Accept(",")) ExpectName();
        if (Accept("=")) ExprList();
    }

    void ExpressionStatement() {
        // Accepts more than Lua does: a lone `a` or an assignment to a call gets through here and
        // is rejected when Lua loads the output. The parser needs enough structure to place edits,
        // not a full check.
        SuffixedExpr();
        if (Check("=") || Check(",")) {
            while (Accept(",")) SuffixedExpr();
            Expect("=");
            ExprList();
        }
    }

    // The body of a loop up to its closing word, then the edits that make continue work.
    void LoopBody(size_t startToken, char const* closer, char const* opener, int line) {
        // Pushed before Block so that break and continue in the body find this loop at the back of
        // the list; nested loops push and pop their own entries in between.
        mLoops.back().push_back(TLoop{startToken, false, {}});
        Block();
        size_t closeToken = mPos;
        ExpectClosing(closer, opener, line);
        TLoop loop = mLoops.back().back();
        mLoops.back().pop_back();
        if (loop.continues) RewriteContinuingLoop(loop, closeToken);
    }

    void RewriteContinuingLoop(TLoop const& loop, size_t closeToken) {
        bool breaks = !loop.breaks.empty();
        // The flag is declared inside the loop body, so it is nil again at the start of each
        // round. Without it a break would leave just the inserted `repeat`, and the loop itself
        // would go on.
        mAfter[loop.bodyStart] += breaks ? " local __qmbreak repeat" : " repeat";
        // Goes in front of the closing word. `while c do if a then break end continue end` ends up
        // as `while c do local __qmbreak repeat if a then do __qmbreak = true break end end do
        // break end until true if __qmbreak then break end end`.
        mBefore[closeToken] =
            (breaks ? " until true if __qmbreak then break end " : " until true ") + mBefore[closeToken];
        for (size_t b : loop.breaks) Replace(b, "do __qmbreak = true break end");
    }

    void Replace(size_t token, char const* text) {
        mReplace[token] = text;
        mReplaced[token] = true;
    }

    void FunctionBody(int line) {
        Expect("(");
        if (!Check(")")) {
            do {
                if (Accept("...")) break;
                ExpectName();
            } while (Accept(","));
        }
        Expect(")");
        // A fresh list hides the loops around the function: a break or continue in a closure
        // cannot reach a loop outside it and is reported as having no loop.
        mLoops.emplace_back();
        Block();
        mLoops.pop_back();
        ExpectClosing("end", "function", line);
    }

    void ExprList() {
        Expr();
        while (Accept(",")) Expr();
    }

    void Expr() { SubExpr(0); }

    TBinaryPriority const* BinaryOperator() const {
        if (Cur().kind != kTokOp && Cur().kind != kTokName) return nullptr;
        std::string_view text = View(Cur());
        if (text.size() > 3) return nullptr;
        for (TBinaryPriority const& p : kBinaryPriorities) {
            if (text == p.op) return &p;
        }
        return nullptr;
    }

    // Reads an operand, then takes operators whose left value exceeds limit. In `a .. b << c` the
    // right side of `..` runs with limit 4 and leaves `<<` alone, so the shift wraps the whole
    // concatenation: `lshift(a .. b , c)`. In `a == b << c` the limit is 3, and the shift wraps
    // just b and c.
    void SubExpr(int limit) {
        // The first token of the left operand includes a unary operator: `-a << b` opens the call
        // before the minus.
        size_t start = mPos;
        if (Check("not") || Check("-") || Check("#")) {
            Next();
            SubExpr(kUnaryPriority);
        } else {
            SimpleExpr();
        }
        for (TBinaryPriority const* op = BinaryOperator(); op && op->left > limit; op = BinaryOperator()) {
            bool shift = op->op == "<<" || op->op == ">>";
            if (shift) {
                // The operands so far become the first argument; wrapping later operators go outside.
                char const* name = op->op[0] == '<' ? kLuaShiftLeftName : kLuaShiftRightName;
                // Prepending keeps chained shifts nested to the left: `a << b << c` puts two
                // openings before a and becomes `lshift(lshift(a , b) , c)`.
                mBefore[start] = std::string(name) + "(" + mBefore[start];
                Replace(mPos, ",");
            }
            Next();
            SubExpr(op->right);
            // SubExpr stops on the token after the right operand, so mPos - 1 is the operand's
            // last token. The right value 4 keeps a second shift out of the operand, while `..` is
            // let in.
            if (shift) mAfter[mPos - 1] += ")";
        }
    }

    void SimpleExpr() {
        TToken const& t = Cur();
        if (t.kind == kTokNumber || t.kind == kTokString || Check("nil") || Check("true") ||
            Check("false") || Check("...")) {
            Next();
        } else if (Check("{")) {
            TableConstructor();
        } else if (Check("function")) {
            int line = Cur().line;
            Next();
            FunctionBody(line);
        } else {
            SuffixedExpr();
        }
    }

    void PrimaryExpr() {
        int line = Cur().line;
        if (IsNameToken(Cur())) {
            Next();
        } else if (Accept("(")) {
            Expr();
            ExpectClosing(")", "(", line);
        } else {
            Error("unexpected symbol");
        }
    }

    void SuffixedExpr() {
        PrimaryExpr();
        while (true) {
            if (Accept(".")) {
                ExpectName();
            } else if (Check("[")) {
                Next();
                Expr();
                Expect("]");
            } else if (Accept(":")) {
                ExpectName();
                CallArguments();
            } else if (Check("(") || Check("{") || Cur().kind == kTokString) {
                CallArguments();
            } else {
                return;
            }
        }
    }

    void CallArguments() {
        int line = Cur().line;
        if (Cur().kind == kTokString) {
            Next();
        } else if (Check("{")) {
            TableConstructor();
        } else if (Accept("(")) {
            if (!Check(")")) ExprList();
            ExpectClosing(")", "(", line);
        } else {
            Error("function arguments expected");
        }
    }

    void TableConstructor() {
        int line = Cur().line;
        Expect("{");
        while (!Check("}")) {
            if (Accept("[")) {
                Expr();
                Expect("]");
                Expect("=");
                Expr();
            } else if (IsNameToken(Cur()) && Is(Ahead(), "=")) {
                Next();
                Next();
                Expr();
            } else {
                Expr();
            }
            if (!Accept(",") && !Accept(";")) break;
        }
        ExpectClosing("}", "{", line);
    }

    char const* mSrc;
    std::vector<TToken> const& mTok;
    size_t mPos = 0;
    std::vector<std::string> mBefore;
    std::vector<std::string> mAfter;
    std::vector<std::string> mReplace;
    std::vector<bool> mReplaced;
    std::vector<std::vector<TLoop>> mLoops;  // the open loops of each function being parsed
};

// Works on tokens, so `<<` inside a string or comment does not count. `continue` counts even where
// it is a plain name; if nothing else is used, the parser finds nothing to edit and the output
// equals the source.
bool UsesDialect(char const* source, std::vector<TToken> const& tokens) {
    for (TToken const& t : tokens) {
        if (t.wide) return true;
        size_t n = t.end - t.start;
        char const* text = source + t.start;
        if (t.kind == kTokOp && n == 2 && (memcmp(text, "<<", 2) == 0 || memcmp(text, ">>", 2) == 0))
            return true;
        if (t.kind == kTokName && n == 8 && memcmp(text, "continue", 8) == 0) return true;
    }
    return false;
}

std::string FormatError(char const* chunkName, TDialectError const& e) {
    return LuaChunkId(chunkName) + ":" + std::to_string(e.line) + ": " + e.message;
}

}  // namespace

std::string LuaChunkId(char const* chunkName) {
    constexpr size_t kIdSize = LUA_IDSIZE;
    std::string source = chunkName ? chunkName : "?";
    if (!source.empty() && source[0] == '=') return source.substr(1, kIdSize - 1);
    if (!source.empty() && source[0] == '@') {
        std::string file = source.substr(1);
        // sizeof counts the terminating zero, so 8 bytes are held back. With Lua's stock
        // LUA_IDSIZE of 60 the room is 52, and a longer path keeps its last 52 characters, where
        // the file name is.
        size_t room = kIdSize - sizeof(" '...' ");
        if (file.size() > room) return "..." + file.substr(file.size() - room);
        return file;
    }
    size_t len = source.find_first_of("\n\r");
    if (len == std::string::npos) len = source.size();
    // Here 17 bytes are held back, leaving 43 of 60. Dots are added when the first line is too
    // long and also when further lines follow it.
    size_t room = kIdSize - sizeof(" [string \"...\"] ");
    if (len > room) len = room;
    if (len < source.size()) return "[string \"" + source.substr(0, len) + "...\"]";
    return "[string \"" + source + "\"]";
}

// output is written for kTranslated alone and error for kError alone; otherwise they keep what the
// caller had in them. The parser's TDialectError does not leave this function.
ELuaDialect TranslateLuaDialect(char const* source, size_t size, char const* chunkName,
                                std::string& output, std::string& error) {
    std::vector<TToken> tokens;
    tokens.reserve(size / 4 + 16);
    TLexer lexer(source, size);
    // The tokens read before the failure are still in the list, and UsesDialect looks at those.
    // Had a dialect form come first, Lua would stop at that form and report it instead of the real
    // error.
    if (!lexer.Run(tokens)) {
        // Lua reports the same error itself unless the dialect was used before it.
        if (!UsesDialect(source, tokens)) return ELuaDialect::kUnchanged;
        error = FormatError(chunkName, lexer.mError);
        return ELuaDialect::kError;
    }
    if (!UsesDialect(source, tokens)) return ELuaDialect::kUnchanged;
    TDialectParser parser(source, tokens);
    try {
        parser.Chunk();
    } catch (TDialectError const& e) {
        error = FormatError(chunkName, e);
        return ELuaDialect::kError;
    }
    output = parser.Write();
    return ELuaDialect::kTranslated;
}
