// show_results: prints the results of a Solution file by variable and component, or the headers
// of a header-array data file.
//
//   show_results solution FILE [--tables AXT] [VARIABLE ...]
//   show_results data FILE [HEADER ...]
//
// A Solution file holds the names of the condensed variables (VARS) and their component counts
// (VNCP), which components are endogenous (ENDO), the shocks (SHCK), the results (SOLN; SOL1 to
// SOL3 for each calculation; S001 ... for each subtotal) and the element names of the sets (ELAD,
// STEL); a simulation's verbal description (VDSC) and, when the run put them there, the levels
// results: which variables have them (LVVC, one flag for each condensed or backsolved variable),
// their levels before (PRLV) and after (PSLV) the simulation and the change (CHLV). The sets each
// variable ranges over, its label and whether it is a percentage change
// are in the model's Auxiliary Table file: the one named by --tables, else the one beside the
// program that wrote the Solution file (its header PGNM), else <model>.axt beside the Solution
// file. Without one, or with one that is not the model of the Solution file (a variable it does
// not have, or another number of components), the components are shown by number.
//
// Exit codes: 0 printed, 1 a file or header that cannot be read or a name the file does not
// have, 2 a command line not understood.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modeltables/aux_files.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tools/show_results/har_file.hpp"

namespace {

using show_results::har_file;
using show_results::header_facts;

constexpr int exit_unreadable = 1;
constexpr int exit_usage = 2;

const char* const usage_text =
    "usage: show_results solution FILE [--tables AXT] [VARIABLE ...]\n"
    "       show_results data FILE [HEADER ...]\n";

int fail(const std::string& what) {
    std::fprintf(stderr, "show_results: %s\n", what.c_str());
    return exit_unreadable;
}

// A number as the system writes results: seven significant digits.
std::string number(double v, char kind) {
    if (kind == 'i') return std::to_string(static_cast<long long>(v));
    const std::string s = kind == 'd' ? m_str::str_from_re8(v, "1PG15.7E3").chars()
                                      : m_str::str_from_re(static_cast<float>(v), "1PG15.7E2").chars();
    return std::string(vt::trim(s));
}

// The values of a header the file must have, of the count expected (-1: any).
bool read_numbers(har_file& f, std::string_view h, std::int64_t expected, std::vector<double>& v,
                  std::string& error) {
    header_facts facts;
    if (!f.facts(h, facts)) {
        error = f.error();
        return false;
    }
    if (facts.kind == 'c' || (expected >= 0 && facts.count != expected)) {
        error = "header " + std::string(h) + " of " + f.path() + " holds " + std::to_string(facts.count) +
                (facts.kind == 'c' ? " strings" : " values") + ", not the " +
                (expected >= 0 ? std::to_string(expected) + " numbers" : std::string("numbers")) + " expected";
        return false;
    }
    v = f.numbers(facts);
    return true;
}

bool read_strings(har_file& f, std::string_view h, std::vector<std::string>& v, std::string& error) {
    header_facts facts;
    if (!f.facts(h, facts)) {
        error = f.error();
        return false;
    }
    if (facts.kind != 'c') {
        error = "header " + std::string(h) + " of " + f.path() + " holds no strings";
        return false;
    }
    v = f.strings(facts);
    return true;
}

// ---- show_results solution ---------------------------------------------------------------

// What the model's Auxiliary Table file says of one variable.
struct variable_table {
    std::string label;
    char kind = ' ';                   // 'p' percentage change, otherwise a change
    char status = ' ';                 // 'c' condensed, 'b' backsolved, ' ' not known
    std::vector<std::int32_t> sets;    // its argument sets, by number
};

struct model_tables {
    bool found = false;
    std::string path;
    std::string mismatch;  // why the file read is not the Solution file's model (then not found)
    std::vector<std::string> names;    // VCNM
    std::vector<variable_table> vars;  // in the order of VCNM
    std::vector<std::string> set_names;
    std::vector<std::int64_t> set_sizes;

    const variable_table* find(std::string_view name) const {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (vt::equal_nocase(names[i], name)) return &vars[i];
        return nullptr;
    }
};

bool read_tables(const std::string& path, model_tables& t, std::string& error) {
    har_file f(path);
    if (!f.ok()) {
        error = f.error();
        return false;
    }
    std::vector<std::string> labels, kinds, status;
    std::vector<double> nin, stn, sizes;
    if (!read_strings(f, "VCNM", t.names, error) || !read_strings(f, "VCLB", labels, error) ||
        !read_strings(f, "VCTP", kinds, error) || !read_numbers(f, "VNIN", static_cast<std::int64_t>(t.names.size()), nin, error) ||
        !read_numbers(f, "VSTN", -1, stn, error) || !read_strings(f, "STNM", t.set_names, error) ||
        !read_numbers(f, "SZUB", static_cast<std::int64_t>(t.set_names.size()), sizes, error))
        return false;
    // The status of each variable (VCST), when the file has it.
    if (f.has("VCST") && !read_strings(f, "VCST", status, error)) return false;
    std::size_t at = 0;
    for (std::size_t v = 0; v < t.names.size(); ++v) {
        variable_table vt_;
        vt_.label = v < labels.size() ? labels[v] : std::string();
        vt_.kind = v < kinds.size() && !kinds[v].empty() ? kinds[v][0] : ' ';
        vt_.status = v < status.size() && !status[v].empty() ? status[v][0] : ' ';
        const double n = nin[v];
        if (n < 0 || n > static_cast<double>(stn.size() - at)) {
            error = "the argument sets of variable " + t.names[v] + " in " + path + " run past header VSTN";
            return false;
        }
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(n); ++k, ++at) {
            const double s = stn[at];
            if (s < 1 || s > static_cast<double>(t.set_names.size())) {
                error = "variable " + t.names[v] + " in " + path + " names set " + number(s, 'i') +
                        ", which the file does not have";
                return false;
            }
            vt_.sets.push_back(static_cast<std::int32_t>(s));
        }
        t.vars.push_back(std::move(vt_));
    }
    for (const double s : sizes) t.set_sizes.push_back(static_cast<std::int64_t>(s));
    t.found = true;
    t.path = path;
    return true;
}

// Why the Auxiliary Table file is not the model of the Solution file's variables `vars` of
// `ncomp` components: a variable it does not have, or one whose sets there have another number of
// components; empty when every variable fits.
std::string mismatch_of(const model_tables& t, const std::vector<std::string>& vars, const std::vector<double>& ncomp) {
    for (std::size_t v = 0; v < vars.size(); ++v) {
        const variable_table* vt_ = t.find(vars[v]);
        if (vt_ == nullptr) return "it has no variable " + vars[v];
        // Counted up to a bound above any count of components a Solution file may give.
        constexpr std::int64_t bound = 1'000'000'000'000;
        std::int64_t product = 1;
        std::string over;
        for (const std::int32_t s : vt_->sets) {
            const std::int64_t size = t.set_sizes[static_cast<std::size_t>(s - 1)];
            const std::int64_t factor = std::max<std::int64_t>(size, 0);
            product = factor != 0 && product > bound / factor ? bound : product * factor;
            over += (over.empty() ? ", over " : " x ") + t.set_names[static_cast<std::size_t>(s - 1)] + " of " +
                    std::to_string(size);
        }
        if (static_cast<double>(product) != ncomp[v])
            return "variable " + vars[v] + " has " + number(ncomp[v], 'i') + " components in the Solution file, " +
                   std::to_string(product) + " in the Table file" + over;
    }
    return {};
}

// The Auxiliary Table file to read: the one given, or one found beside the program that wrote
// the Solution file or beside the Solution file itself.
std::optional<std::string> tables_path(har_file& sol, const std::string& given) {
    if (!given.empty()) return given;
    std::vector<std::string> candidates;
    std::string error;
    std::vector<std::string> pgnm;
    if (sol.has("PGNM") && read_strings(sol, "PGNM", pgnm, error)) {
        std::string program;
        for (const std::string& piece : pgnm) program += piece;
        program = std::string(vt::trim(program));
        if (!program.empty() && program != "<not known>") candidates.push_back(aux_base_of_program(program) + ".axt");
    }
    std::vector<std::string> modl;
    if (sol.has("MODL") && read_strings(sol, "MODL", modl, error) && !modl.empty() && !vt::trim(modl[0]).empty()) {
        const std::filesystem::path dir = std::filesystem::path(sol.path()).parent_path();
        candidates.push_back((dir / (std::string(vt::trim(modl[0])) + ".axt")).string());
    }
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return std::nullopt;
}

struct result_column {
    std::string header, long_name;
    std::vector<double> values;
};

// The levels results of a Solution file: for each variable of VARS, where its levels start in
// PRLV, PSLV and CHLV (-1: it has none).
struct levels_results {
    bool present = false;
    bool placed = false;  // the variables they belong to are known
    std::vector<std::int64_t> first;
    std::vector<double> before, after, change;
};

// LVVC has a flag for each condensed or backsolved variable, in the order of VARS: which those
// are the Auxiliary Table file says (VCST); without it the flags are taken to be one for each
// variable only when there are as many.
bool read_levels(har_file& sol, const std::vector<std::string>& vars, const std::vector<double>& ncomp,
                 const model_tables& t, levels_results& lv, std::string& error) {
    lv.first.assign(vars.size(), -1);
    if (!sol.has("LVVC")) return true;
    lv.present = true;
    std::vector<double> flags;
    if (!read_numbers(sol, "LVVC", -1, flags, error)) return false;
    std::vector<std::size_t> listed;  // the variables the flags are for
    bool known = true;
    for (std::size_t v = 0; v < vars.size() && t.found; ++v) {
        const variable_table* vt_ = t.find(vars[v]);
        if (vt_ == nullptr || vt_->status == ' ') known = false;
        else if (vt_->status == 'c' || vt_->status == 'b') listed.push_back(v);
    }
    if (!t.found || !known) {
        listed.clear();
        if (flags.size() != vars.size()) return true;
        for (std::size_t v = 0; v < vars.size(); ++v) listed.push_back(v);
    }
    if (listed.size() != flags.size()) {
        error = "header LVVC of " + sol.path() + " holds " + std::to_string(flags.size()) + " flags, not one for each of the " +
                std::to_string(listed.size()) + " condensed or backsolved variables";
        return false;
    }
    std::int64_t tlval = 0;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (flags[k] != 1) continue;
        lv.first[listed[k]] = tlval;
        tlval += static_cast<std::int64_t>(ncomp[listed[k]]);
    }
    if (!read_numbers(sol, "PRLV", tlval, lv.before, error) || !read_numbers(sol, "PSLV", tlval, lv.after, error) ||
        !read_numbers(sol, "CHLV", tlval, lv.change, error))
        return false;
    lv.placed = true;
    return true;
}

int print_solution(const std::string& path, const std::string& tables, const std::vector<std::string>& asked) {
    har_file sol(path);
    if (!sol.ok()) return fail(sol.error());
    std::string error;
    std::vector<std::string> vars;
    std::vector<double> ncomp;
    if (!read_strings(sol, "VARS", vars, error) ||
        !read_numbers(sol, "VNCP", static_cast<std::int64_t>(vars.size()), ncomp, error))
        return fail(error + " (is it a Solution file?)");
    std::int64_t total = 0;
    for (std::size_t v = 0; v < vars.size(); ++v) {
        if (ncomp[v] < 0 || ncomp[v] > 1e9) return fail("variable " + vars[v] + " of " + path + " has " + number(ncomp[v], 'i') + " components");
        total += static_cast<std::int64_t>(ncomp[v]);
    }
    const std::int64_t columns = std::max<std::int64_t>(total, 1);
    std::vector<double> endo, shock;
    std::vector<result_column> results(1);
    results[0].header = "SOLN";
    if (!read_numbers(sol, "ENDO", columns, endo, error) || !read_numbers(sol, "SHCK", columns, shock, error) ||
        !read_numbers(sol, "SOLN", columns, results[0].values, error))
        return fail(error);
    // The subtotals, S001 on, while the file has them.
    for (int k = 1; k <= 999; ++k) {
        char h[5];
        std::snprintf(h, sizeof h, "S%03d", k);
        if (!sol.has(h)) break;
        result_column c;
        c.header = h;
        header_facts facts;
        if (!sol.facts(h, facts)) return fail(sol.error());
        c.long_name = facts.long_name;
        if (!read_numbers(sol, h, columns, c.values, error)) return fail(error);
        results.push_back(std::move(c));
    }
    // The element names of the sets, as the run had them.
    std::vector<std::string> stel;
    std::vector<double> elad;
    if (sol.has("STEL") && sol.has("ELAD") &&
        (!read_strings(sol, "STEL", stel, error) || !read_numbers(sol, "ELAD", -1, elad, error)))
        return fail(error);
    model_tables t;
    if (const std::optional<std::string> axt = tables_path(sol, tables)) {
        if (!read_tables(*axt, t, error)) return fail(error);
        t.mismatch = mismatch_of(t, vars, ncomp);
        if (!t.mismatch.empty()) t.found = false;
    }
    // The verbal description, when the run wrote one.
    std::vector<std::string> description;
    if (sol.has("VDSC") && !read_strings(sol, "VDSC", description, error)) return fail(error);
    levels_results lv;
    if (!read_levels(sol, vars, ncomp, t, lv, error)) return fail(error);
    // The variables asked, all when none.
    std::vector<std::size_t> chosen;
    for (const std::string& a : asked) {
        std::size_t v = 0;
        while (v < vars.size() && !vt::equal_nocase(vars[v], a)) ++v;
        if (v == vars.size()) {
            std::string all;
            for (const std::string& n : vars) all += " " + n;
            return fail("the Solution file " + path + " has no variable \"" + a + "\" (its variables:" + all + ")");
        }
        chosen.push_back(v);
    }
    if (asked.empty())
        for (std::size_t v = 0; v < vars.size(); ++v) chosen.push_back(v);

    std::printf("Solution file %s: %zu variables, %lld components.\n", path.c_str(), vars.size(),
                static_cast<long long>(total));
    if (!description.empty()) {
        std::printf("Verbal description:\n");
        for (const std::string& l : description) std::printf("  %s\n", std::string(vt::trim_right(l)).c_str());
    }
    std::printf("Results: SOLN, the result of the simulation");
    for (std::size_t k = 1; k < results.size(); ++k)
        std::printf("; %s, subtotal \"%s\"", results[k].header.c_str(), results[k].long_name.c_str());
    std::printf(".\n");
    if (lv.placed) {
        std::int64_t with = 0;
        for (const std::int64_t f : lv.first) with += f >= 0 ? 1 : 0;
        std::printf("Levels results of %lld variable%s: the levels before (PRLV) and after (PSLV) the simulation and "
                    "their change (CHLV).\n",
                    static_cast<long long>(with), with == 1 ? "" : "s");
    } else if (lv.present) {
        std::printf("Levels results are not shown: which variables they belong to needs the Auxiliary Table file.\n");
    }
    if (t.found)
        std::printf("Sets and kinds of the variables from %s.\n", t.path.c_str());
    else if (!t.mismatch.empty())
        std::printf("The Auxiliary Table file %s does not belong to this Solution file (%s): components are shown "
                    "by number, without labels, kinds or sets.\n",
                    t.path.c_str(), t.mismatch.c_str());
    else
        std::printf("No Auxiliary Table file found (--tables AXT): components are shown by number.\n");

    std::vector<std::int64_t> first(vars.size() + 1, 0);
    for (std::size_t v = 0; v < vars.size(); ++v) first[v + 1] = first[v] + static_cast<std::int64_t>(ncomp[v]);
    for (const std::size_t v : chosen) {
        const std::int64_t n = static_cast<std::int64_t>(ncomp[v]);
        const variable_table* vt_ = t.found ? t.find(vars[v]) : nullptr;
        // The components are named by their elements when the sets' sizes account for them all.
        bool named = vt_ != nullptr;
        std::vector<std::int64_t> sizes;
        if (named) {
            std::int64_t product = 1;
            for (const std::int32_t s : vt_->sets) {
                sizes.push_back(t.set_sizes[static_cast<std::size_t>(s - 1)]);
                product *= std::max<std::int64_t>(sizes.back(), 0);
            }
            named = product == n;
        }
        std::printf("\n%s", vars[v].c_str());
        if (vt_ != nullptr) {
            std::printf(": %s (%s", vt_->label.c_str(), vt_->kind == 'p' ? "percentage change" : "change");
            for (std::size_t k = 0; k < vt_->sets.size(); ++k)
                std::printf("%s%s", k == 0 ? ", over " : " x ", t.set_names[static_cast<std::size_t>(vt_->sets[k] - 1)].c_str());
            std::printf(")");
        }
        std::printf(", %lld component%s\n", static_cast<long long>(n), n == 1 ? "" : "s");
        const std::int64_t lfirst = lv.placed ? lv.first[v] : -1;
        std::printf("  %-24s %15s", "component", "result");
        for (std::size_t k = 1; k < results.size(); ++k) std::printf(" %15s", results[k].header.c_str());
        if (lfirst >= 0) std::printf(" %15s %15s %15s", "levels before", "levels after", "change");
        std::printf("\n");
        for (std::int64_t c = 0; c < n; ++c) {
            const std::size_t j = static_cast<std::size_t>(first[v] + c);
            std::string label = vars[v];
            if (named && !sizes.empty()) {
                label += "(";
                std::int64_t rest = c;
                for (std::size_t k = 0; k < sizes.size(); ++k) {
                    const std::int64_t e = rest % sizes[k];
                    rest /= sizes[k];
                    const std::int32_t s = vt_->sets[k];
                    const double at = static_cast<std::size_t>(s) <= elad.size() ? elad[static_cast<std::size_t>(s - 1)] : 0;
                    const std::int64_t p = static_cast<std::int64_t>(at) + e;  // 1-based position in STEL
                    label += k == 0 ? "" : ",";
                    if (at >= 1 && p <= static_cast<std::int64_t>(stel.size()))
                        label += "\"" + stel[static_cast<std::size_t>(p - 1)] + "\"";
                    else
                        label += std::to_string(e + 1);
                }
                label += ")";
            } else if (!named || n > 1) {
                label += "(" + std::to_string(c + 1) + ")";
            }
            std::printf("  %-24s", label.c_str());
            for (const result_column& r : results) std::printf(" %15s", number(r.values[j], 'r').c_str());
            if (lfirst >= 0) {
                const std::size_t l = static_cast<std::size_t>(lfirst + c);
                std::printf(" %15s %15s %15s", number(lv.before[l], 'r').c_str(), number(lv.after[l], 'r').c_str(),
                            number(lv.change[l], 'r').c_str());
            }
            if (endo[j] == 0) std::printf("  exogenous%s", shock[j] != 0 ? ", shocked" : "");
            std::printf("\n");
        }
    }
    return 0;
}

// ---- show_results data -------------------------------------------------------------------

std::string kind_name(char k) {
    switch (k) {
    case 'c': return "character";
    case 'i': return "integer";
    case 'd': return "double";
    default: return "real";
    }
}

int print_data(const std::string& path, const std::vector<std::string>& asked) {
    har_file f(path);
    if (!f.ok()) return fail(f.error());
    const std::vector<std::string> all = f.headers();
    std::vector<std::string> chosen;
    for (const std::string& a : asked) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const std::string& h) { return vt::equal_nocase(h, a); });
        if (it == all.end()) return fail("the file " + path + " has no header \"" + a + "\"");
        chosen.push_back(*it);
    }
    if (asked.empty()) chosen = all;
    std::printf("File %s: %zu headers.\n", path.c_str(), all.size());
    for (const std::string& h : chosen) {
        header_facts facts;
        if (!f.facts(h, facts)) return fail(f.error());
        std::printf("\n%s: %s\n", h.c_str(), facts.long_name.empty() ? "(no long name)" : facts.long_name.c_str());
        if (facts.kind == 'c') {
            const std::vector<std::string> s = f.strings(facts);
            std::printf("  character, %zu string%s of %d\n", s.size(), s.size() == 1 ? "" : "s", facts.string_length);
            for (std::size_t i = 0; i < s.size(); ++i) std::printf("  %6zu  %s\n", i + 1, s[i].c_str());
            continue;
        }
        std::printf("  %s, ", kind_name(facts.kind).c_str());
        for (std::size_t k = 0; k < facts.sizes.size(); ++k)
            std::printf("%s%lld", k == 0 ? "" : " x ", static_cast<long long>(facts.sizes[k]));
        if (facts.has_sets) {
            std::printf(" (");
            for (std::size_t k = 0; k < facts.set_names.size(); ++k)
                std::printf("%s%s", k == 0 ? "" : " x ", facts.set_names[k].c_str());
            std::printf(")");
        }
        std::printf("\n");
        const std::vector<double> v = f.numbers(facts);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Each value is labelled by its elements, first dimension fastest.
            std::string label;
            std::int64_t rest = static_cast<std::int64_t>(i);
            for (std::size_t k = 0; k < facts.sizes.size(); ++k) {
                const std::int64_t size = std::max<std::int64_t>(facts.sizes[k], 1);
                const std::int64_t e = rest % size;
                rest /= size;
                label += k == 0 ? "" : ",";
                if (facts.has_sets && static_cast<std::size_t>(e) < facts.elements[k].size())
                    label += facts.elements[k][static_cast<std::size_t>(e)];
                else
                    label += std::to_string(e + 1);
            }
            std::printf("  %-24s %15s\n", ("(" + label + ")").c_str(), number(v[i], facts.kind).c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || (args[0] != "solution" && args[0] != "data")) {
        std::fputs(usage_text, stderr);
        return exit_usage;
    }
    // The library's messages (a damaged file) go to the error stream.
    vt_output::set_terminal_sink(
        [](std::string_view l) { std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data()); });
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::vector<std::string> names;
    std::string tables;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[0] == "solution" && args[i] == "--tables") {
            if (i + 1 == args.size()) {
                std::fputs(usage_text, stderr);
                return exit_usage;
            }
            tables = args[++i];
        } else {
            names.push_back(args[i]);
        }
    }
    return args[0] == "solution" ? print_solution(args[1], tables, names) : print_data(args[1], names);
}
