// A reader of the library's own sources for the tests that guard its layout: the variables
// defined at namespace scope (module state) and the functions defined there, with their bodies.
// It reads C++ as this project writes it (one declaration a statement, no macros that declare),
// not the whole language: comments, string and character literals and preprocessor lines are
// passed over, class and function bodies are skipped, and a statement at namespace scope is a
// variable when it is neither a function, a type, an alias nor a template.
#pragma once

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace source_scan {

struct variable {
    std::string file;
    int line = 0;
    std::string space;  // the enclosing named namespaces, "a::b" ("" the global one)
    std::string name;
    bool is_const = false;
    bool is_extern = false;  // a declaration only
    bool anonymous = false;  // in an anonymous namespace (or static at file scope)
};

struct function {
    std::string file;
    std::string space;
    std::string name;
    std::string body;  // comments and literals removed
};

struct result {
    std::vector<variable> variables;
    std::vector<function> functions;
};

namespace detail {

inline bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The text with comments, literals and preprocessor lines blanked (new lines kept, so that
// positions keep their line numbers).
inline std::string clean(const std::string& s) {
    std::string out(s.size(), ' ');
    std::size_t i = 0;
    bool line_start = true;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            out[i++] = '\n';
            line_start = true;
            continue;
        }
        if (line_start && c == '#') {  // a preprocessor line, with its continuations
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
                    out[i + 1] = '\n';
                    i += 2;
                    continue;
                }
                ++i;
            }
            continue;
        }
        if (c != ' ' && c != '\t') line_start = false;
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n') out[i] = '\n';
                ++i;
            }
            i += 2;
            continue;
        }
        if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !ident_char(s[i - 1]))) {
            const std::size_t open = s.find('(', i + 2);
            const std::string end = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const std::size_t close = s.find(end, open);
            for (std::size_t k = i; k < close + end.size() && k < s.size(); ++k)
                if (s[k] == '\n') out[k] = '\n';
            out[i] = '"';
            out[close + end.size() - 1] = '"';
            i = close + end.size();
            continue;
        }
        // A quote after a digit is a digit separator, not a character literal.
        if (c == '"' || (c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])) != 0))) {
            out[i++] = c;
            while (i < s.size() && s[i] != c) {
                if (s[i] == '\\') ++i;
                ++i;
            }
            if (i < s.size()) out[i++] = c;
            continue;
        }
        out[i] = c;
        ++i;
    }
    return out;
}

inline std::string trim(std::string_view v) {
    std::size_t a = 0, b = v.size();
    while (a < b && std::isspace(static_cast<unsigned char>(v[a])) != 0) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(v[b - 1])) != 0) --b;
    return std::string(v.substr(a, b - a));
}

// The words of a text (identifiers and the punctuation between them, one character each).
inline std::vector<std::string> words(std::string_view v) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < v.size()) {
        if (std::isspace(static_cast<unsigned char>(v[i])) != 0) {
            ++i;
        } else if (ident_char(v[i])) {
            std::size_t j = i;
            while (j < v.size() && ident_char(v[j])) ++j;
            w.emplace_back(v.substr(i, j - i));
            i = j;
        } else if (v[i] == ':' && i + 1 < v.size() && v[i + 1] == ':') {
            w.emplace_back("::");
            i += 2;
        } else {
            w.emplace_back(1, v[i]);
            ++i;
        }
    }
    return w;
}

inline bool is_ident(const std::string& w) { return !w.empty() && (std::isalpha(static_cast<unsigned char>(w[0])) != 0 || w[0] == '_'); }

class reader {
public:
    reader(std::string file, std::string text) : file_(std::move(file)), s_(clean(text)) {}

    void run(result& r) {
        r_ = &r;
        std::size_t i = 0;
        scope(i, {}, false);
    }

private:
    int line_of(std::size_t pos) const {
        while (counted_ < pos && counted_ < s_.size()) line_ += s_[counted_++] == '\n';
        return line_;
    }

    // The position after the brace that closes the one at open.
    std::size_t skip_braces(std::size_t open) const {
        int depth = 0;
        for (std::size_t k = open; k < s_.size(); ++k) {
            if (s_[k] == '{') ++depth;
            if (s_[k] == '}' && --depth == 0) return k + 1;
        }
        return s_.size();
    }

    static std::string join(const std::vector<std::string>& ns) {
        std::string j;
        for (const auto& n : ns) {
            if (n.empty()) continue;
            if (!j.empty()) j += "::";
            j += n;
        }
        return j;
    }

    // Statements of a namespace scope from i to its closing brace (or the end of the text);
    // names holds the enclosing namespaces, "" for an anonymous one.
    void scope(std::size_t& i, std::vector<std::string> names, bool anonymous) {
        std::string head;
        std::size_t head_start = i;
        while (i < s_.size()) {
            const char c = s_[i];
            if (c == '}') {
                ++i;
                return;
            }
            if (head.empty() && std::isspace(static_cast<unsigned char>(c)) != 0) {
                ++i;
                head_start = i;
                continue;
            }
            if (c == ';') {
                statement(head, head_start, names, anonymous);
                head.clear();
                ++i;
                head_start = i;
                continue;
            }
            if (c != '{') {
                head += c;
                ++i;
                continue;
            }
            const std::vector<std::string> w = words(head);
            std::size_t k = 0;
            if (k < w.size() && w[k] == "inline") ++k;
            if (k < w.size() && w[k] == "namespace") {
                std::string name;
                for (std::size_t m = k + 1; m < w.size(); ++m) name += w[m];
                std::vector<std::string> inner = names;
                inner.push_back(name);
                ++i;
                scope(i, inner, anonymous || name.empty());
            } else if (!w.empty() && w[0] == "extern" && w.size() == 2 && w[1] == "\"") {
                ++i;
                scope(i, names, anonymous);
            } else {
                const std::size_t end = skip_braces(i);
                if (function_head(w)) {
                    function f;
                    f.file = file_;
                    f.space = join(names);
                    f.name = function_name(w);
                    const std::size_t q = f.name.rfind("::");
                    if (q != std::string::npos) {
                        f.space = join({f.space, f.name.substr(0, q)});
                        f.name = f.name.substr(q + 2);
                    }
                    f.body = s_.substr(i, end - i);
                    r_->functions.push_back(f);
                    i = end;
                    head.clear();
                    head_start = i;
                    continue;
                }
                head += "{}";  // a type's body or a brace initializer: the statement goes on
                i = end;
            }
            head.clear();
            head_start = i;
        }
    }

    static bool function_head(const std::vector<std::string>& w) {
        if (w.empty()) return false;
        if (w[0] == "template") return true;  // a function or type template: not module state
        if (w[0] == "struct" || w[0] == "class" || w[0] == "union" || w[0] == "enum") return false;
        // A definition's head has its parameters closed and ends in the parameters or a
        // qualifier after them; a brace inside open parentheses is a default argument's.
        int angle = 0, paren = 0;
        bool had_params = false;
        for (const auto& x : w) {
            if (x == "<") ++angle;
            if (x == ">") --angle;
            if (x == "=" && angle <= 0 && paren == 0 && !had_params) return false;  // an initializer
            if (x == "(") ++paren, had_params = true;
            if (x == ")") --paren;
        }
        return had_params && paren == 0;
    }

    // The (possibly qualified) name before the first parenthesis.
    static std::string function_name(const std::vector<std::string>& w) {
        std::size_t k = 0;
        while (k < w.size() && w[k] != "(") ++k;
        std::string name;
        if (k > 0 && is_ident(w[k - 1])) {
            name = w[--k];
            while (k >= 2 && w[k - 1] == "::" && is_ident(w[k - 2])) {
                name = w[k - 2] + "::" + name;
                k -= 2;
            }
        }
        return name;
    }

    void statement(const std::string& text, std::size_t pos, const std::vector<std::string>& names, bool anonymous) {
        std::vector<std::string> w = words(text);
        std::size_t k = 0;
        bool is_extern = false, is_static = false, is_const = false;
        while (k < w.size()) {
            if (w[k] == "[" && k + 1 < w.size() && w[k + 1] == "[") {  // an attribute
                while (k < w.size() && !(w[k] == "]" && k + 1 < w.size() && w[k + 1] == "]")) ++k;
                k += 2;
                continue;
            }
            if (w[k] == "inline" || w[k] == "thread_local" || w[k] == "constinit") {
                ++k;
            } else if (w[k] == "static") {
                is_static = true;
                ++k;
            } else if (w[k] == "extern") {
                is_extern = true;
                ++k;
            } else {
                break;
            }
        }
        if (k >= w.size()) return;
        static const std::vector<std::string> not_variables{"using", "typedef", "static_assert", "template", "friend",
                                                            "namespace", "struct", "class", "union", "enum", "\""};
        for (const auto& n : not_variables)
            if (w[k] == n) return;
        // The declarators, split at the commas outside brackets (the first with the type).
        std::vector<std::vector<std::string>> decls(1);
        int depth = 0;
        for (std::size_t m = k; m < w.size(); ++m) {
            const std::string& x = w[m];
            if (x == "(" || x == "[" || x == "{" || x == "<") ++depth;
            if (x == ")" || x == "]" || x == "}" || x == ">") --depth;
            if (depth == 0 && x == ",") {
                decls.emplace_back();
                continue;
            }
            decls.back().push_back(x);
        }
        // Const: a const or constexpr in the type of the first declarator.
        for (const auto& x : decls[0]) {
            if (x == "=" || x == "{") break;
            if (x == "const" || x == "constexpr") is_const = true;
        }
        for (std::size_t d = 0; d < decls.size(); ++d) {
            const auto& v = decls[d];
            // The name: the last identifier before an initializer, a bracket or the end.
            std::string name;
            std::size_t m = 0;
            int angle = 0;
            bool reference = false;
            for (; m < v.size(); ++m) {
                if (v[m] == "<") ++angle;
                if (v[m] == ">") --angle;
                if (angle > 0) continue;
                if (v[m] == "=" || v[m] == "{" || v[m] == "[" || v[m] == "(") break;
                if (v[m] == "&") reference = true;
                if (is_ident(v[m]) && v[m] != "const") {
                    name = v[m];
                    // A qualified name a::b::c.
                    std::size_t q = m;
                    while (q >= 2 && v[q - 1] == "::" && is_ident(v[q - 2])) {
                        name = v[q - 2] + "::" + name;
                        q -= 2;
                    }
                }
            }
            if (m < v.size() && v[m] == "(") return;  // a function's declaration
            if (name.empty() || name.rfind("operator", 0) == 0) continue;
            if (reference && d == 0) return;  // another name of a variable declared elsewhere
            if (d == 0 && v.size() == 1) return;  // a lone word (a macro's use, say)
            variable var;
            var.file = file_;
            var.line = line_of(pos);
            var.space = join(names);
            const std::size_t q = name.rfind("::");
            if (q != std::string::npos) {
                var.space = join({var.space, name.substr(0, q)});
                name = name.substr(q + 2);
            }
            var.name = name;
            var.is_const = is_const;
            var.is_extern = is_extern;
            var.anonymous = anonymous || (is_static && names.empty());
            r_->variables.push_back(var);
        }
    }

    std::string file_;
    std::string s_;
    result* r_ = nullptr;
    // Positions only grow from one variable to the next: the lines are counted once.
    mutable std::size_t counted_ = 0;
    mutable int line_ = 1;
};

}  // namespace detail

// Reads the text of a source file shown as shown_name into r.
inline void read_text(const std::string& shown_name, const std::string& text, result& r) {
    detail::reader(shown_name, text).run(r);
}

// Reads one source file into r.
inline void read_file(const std::filesystem::path& path, const std::string& shown_name, result& r) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    detail::reader(shown_name, ss.str()).run(r);
}

inline bool is_source(const std::filesystem::path& p) {
    const std::string e = p.extension().string();
    return e == ".cpp" || e == ".hpp" || e == ".h" || e == ".cc" || e == ".inc";
}

}  // namespace source_scan

namespace source_scan {

// The functions of r by "space::name".
using function_index = std::map<std::string, std::vector<const function*>>;

inline function_index index_of(const result& r) {
    function_index x;
    for (const function& f : r.functions) x[f.space.empty() ? f.name : f.space + "::" + f.name].push_back(&f);
    return x;
}

// The functions a body calls, as "space::name" of the functions of the index (calls qualified
// from the global namespace or from the caller's, and unqualified calls of the caller's
// namespace).
inline std::vector<std::string> calls(const function_index& x, const function& f) {
    std::vector<std::string> out;
    const std::vector<std::string> w = detail::words(f.body);
    for (std::size_t k = 0; k + 1 < w.size(); ++k) {
        if (w[k + 1] != "(" || !detail::is_ident(w[k])) continue;
        if (k > 0 && (w[k - 1] == "." || w[k - 1] == ">")) continue;  // a member's call
        std::string name = w[k];
        std::size_t q = k;
        while (q >= 2 && w[q - 1] == "::" && detail::is_ident(w[q - 2])) {
            name = w[q - 2] + "::" + name;
            q -= 2;
        }
        for (const std::string& full : {name, f.space.empty() ? name : f.space + "::" + name})
            if (x.count(full) != 0) out.push_back(full);
    }
    return out;
}

// What a reset routine (root, "space::name") does not reach: one line a variable of the module
// state of r that no function reached from root names (directly or through the functions it
// calls) in the variable's namespace or in its own file (a.hpp and a.cpp are one file here).
// A variable whose block has no reset reached at all says so. exempt holds the names
// ("space::name", or the name alone in the global namespace) of the variables that are not a
// run's state.
inline std::vector<std::string> unreset(const result& r, const std::string& root, const std::set<std::string>& exempt) {
    auto stem = [](const std::string& file) { return std::filesystem::path(file).replace_extension().string(); };
    const function_index x = index_of(r);
    std::set<std::string> seen;
    std::vector<std::string> todo{root};
    std::map<std::string, std::set<std::string>> by_space, by_file;  // the words of the bodies
    std::set<std::string> reset_spaces;
    while (!todo.empty()) {
        const std::string n = todo.back();
        todo.pop_back();
        if (!seen.insert(n).second || x.count(n) == 0) continue;
        for (const function* f : x.at(n)) {
            for (const std::string& w : detail::words(f->body)) {
                by_space[f->space].insert(w);
                by_file[stem(f->file)].insert(w);
            }
            if (f->name.rfind("reset", 0) == 0) reset_spaces.insert(f->space);
            for (const std::string& c : calls(x, *f)) todo.push_back(c);
        }
    }
    std::vector<std::string> out;
    for (const variable& v : r.variables) {
        const std::string full = v.space.empty() ? v.name : v.space + "::" + v.name;
        if (v.is_const || v.is_extern || exempt.count(full) != 0) continue;
        if (by_space[v.space].count(v.name) != 0 || by_file[stem(v.file)].count(v.name) != 0) continue;
        out.push_back(v.file + ":" + std::to_string(v.line) + ": " + full +
                      (reset_spaces.count(v.space) != 0 ? " is not reset by its block's reset"
                                                         : " is in a block that " + root + " does not reset"));
    }
    return out;
}

}  // namespace source_scan
