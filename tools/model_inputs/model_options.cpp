// The command line of make_model_inputs.
#include <charconv>

#include "model_inputs.hpp"

namespace model_inputs {

namespace {

using model_identity::model_kind;

// Whether variant `name` (known) changes something of a model of this kind.
bool variant_applies(std::string_view name, model_kind kind) {
    const bool data = kind == model_kind::data;
    if (name == "ranges") return data || kind == model_kind::percentage;
    // rfind with start 0 can match only at the front, so this is a prefix test: any "flag-..."
    // name goes to the models with equations.
    if (name == "levels" || name == "complementarity" || name.rfind("flag-", 0) == 0) return !data;
    if (name.rfind("singular-", 0) == 0) return kind == model_kind::linear;
    if (name == "postsim") return kind == model_kind::percentage;
    if (name == "no-newton-variable" || name == "with-v" || name == "backsolved-v")
        return kind == model_kind::newton;
    // Every name not caught above belongs to the data-processing models, "double-ranges" included.
    // A new variant for a model with equations needs its own line before this one, or
    // parse_variant refuses it for that model.
    return data;
}

// Whether option `key` changes something of a model of this kind (an unknown option is refused
// as unknown).
bool option_applies(std::string_view key, model_kind kind) {
    if (key == "--seed") return kind == model_kind::data || kind == model_kind::linear;
    if (key == "--values" || key == "--set3-names" || key == "--element-names" || key == "--rows-from-file" ||
        key == "--svfm")
        return kind == model_kind::data;
    if (key == "--data-from") return kind != model_kind::data;
    // Besides --sizes and --variant, unknown options also end here, so that the last branch in
    // parse_command_line can report them as unknown rather than as having no effect.
    return true;
}

// The whole string must be a number: "12x" stops at the x and is refused, though v is then already
// 12, so callers use v only after true. A leading blank or plus sign and a value beyond 64 bits
// are refused too; a minus sign is accepted, which is why callers test for negative values
// themselves.
bool to_int(std::string_view s, std::int64_t& v) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Sets o only after all checks have passed; a refused value leaves the earlier sizes in place.
bool parse_sizes(std::string_view s, options& o, std::string& error) {
    std::vector<std::int64_t> n;
    // "4,3,20" yields the pieces 4, 3 and 20, the last one running to the end of the string. A
    // trailing comma as in "4,3," leaves an empty last piece, which to_int refuses.
    for (std::size_t from = 0;;) {
        const std::size_t comma = s.find(',', from);
        std::int64_t v = 0;
        if (!to_int(s.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from),
                    v) ||
            v < 0) {
            // Emptying the list sends a bad piece to the count test below, so "4,3,20,x" is
            // refused with the same message as "4,3".
            n.clear();
            break;
        }
        n.push_back(v);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (n.size() != 3) {
        error = "--sizes wants three whole numbers N1,N2,N3, not \"" + std::string(s) + "\"";
        return false;
    }
    // Compared while still 64 bits wide; the casts to 32 bits below rely on these limits.
    if (n[0] > max_set12_size || n[1] > max_set12_size || n[2] > max_set3_size) {
        error = "--sizes: sets 1 and 2 have at most " + std::to_string(max_set12_size) +
                " elements and set 3 at most " + std::to_string(max_set3_size);
        return false;
    }
    // An empty set 3 needs no targets for its mappings, so 0,0,0 passes while 0,3,20 does not.
    if (n[2] > 0 && (n[0] == 0 || n[1] == 0)) {
        error = "--sizes: set 3 maps into sets 1 and 2, which need elements when set 3 has any";
        return false;
    }
    o.n1 = static_cast<std::int32_t>(n[0]);
    o.n2 = static_cast<std::int32_t>(n[1]);
    o.n3 = static_cast<std::int32_t>(n[2]);
    return true;
}

// Needs o.model to be set. On refusal of the header name, o.variant and o.variant_header already
// hold the refused words, so o is not to be used after false.
bool parse_variant(std::string_view v, options& o, std::string& error) {
    const std::size_t eq = v.find('=');
    const std::string_view name = v.substr(0, eq);
    bool known = false;
    for (std::string_view k : variant_names) known = known || k == name;
    const bool with_header = name == "missing-header" || name == "header-size";
    // An equals sign must be present exactly for the two variants that take a header:
    // "missing-header" alone and "release=X" are both refused as unknown.
    if (!known || with_header != (eq != std::string_view::npos)) {
        error = "unknown variant \"" + std::string(v) + "\"";
        return false;
    }
    if (!variant_applies(name, o.model->kind)) {
        error = "variant \"" + std::string(name) + "\" does nothing for " + std::string(o.model->base_name);
        return false;
    }
    o.variant = std::string(name);
    if (!with_header) return true;
    o.variant_header = std::string(v.substr(eq + 1));
    // The header must be one of the table file's own.
    options probe = o;
    // The variant is already stored in o, and with missing-header the description would lack the
    // very header being looked up. Sizes of 1 keep the description small, since only the header's
    // presence matters here.
    probe.variant.clear();
    probe.n1 = probe.n2 = probe.n3 = 1;
    if (describe_model(probe).header(o.variant_header) == nullptr) {
        error = "the table file of " + std::string(o.model->base_name) + " has no header \"" +
                o.variant_header + "\"";
        return false;
    }
    return true;
}

bool yes_or_no(std::string_view key, std::string_view value, bool& setting, std::string& error) {
    if (value != "yes" && value != "no") {
        error = std::string(key) + " is yes or no";
        return false;
    }
    setting = value == "yes";
    return true;
}

// Element names separated by commas, each of 1 to 12 characters (blanks allowed inside).
bool parse_names(std::string_view s, options& o, std::string& error) {
    // A repeated option replaces the earlier names instead of adding to them.
    o.element_names.clear();
    for (std::size_t from = 0;;) {
        const std::size_t comma = s.find(',', from);
        const std::string_view name = s.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        // An empty piece is refused, so "A,,B", a trailing comma and an empty value all fail.
        if (name.empty() || name.size() > 12) {
            error = "--element-names wants names of 1 to 12 characters separated by commas, not \"" + std::string(s) + "\"";
            o.element_names.clear();
            return false;
        }
        o.element_names.emplace_back(name);
        if (comma == std::string_view::npos) return true;
        from = comma + 1;
    }
}

}  // namespace

// The lists below are kept by hand: a new variant goes into variant_names, variant_applies and
// this text.
std::string usage() {
    return "usage: make_model_inputs MODEL OUTDIR [--sizes N1,N2,N3] [--values exact|random] [--seed S]\n"
           "                         [--set3-names yes|no] [--element-names A,B,..]\n"
           "                         [--rows-from-file yes|no] [--svfm yes|no] [--data-from TEXT]\n"
           "                         [--variant V]\n"
           "  MODEL    norvak1 or norvak3 (data processing), linmod (model L), pctmod (model P),\n"
           "           shrmod or bsvmod (model S) or nwtmod (model N)\n"
           "  --sizes for every model, --seed for norvak1, norvak3 and linmod, --data-from (a text\n"
           "  data file of the data file's arrays, in their order) for the models with equations,\n"
           "  the other options for norvak1 and norvak3 only\n"
           "  V        for norvak1 and norvak3: stale-stamp, ax-mismatch, xsvn61, missing-header=H,\n"
           "           header-size=H, map-range, check-on-read, release, overflow, text-data,\n"
           "           ranges, double-ranges, axs-cut or elad-overlap;\n"
           "           for every model with equations: levels, complementarity, flag-pcshm,\n"
           "           flag-ndewk, flag-pgdost or flag-skpsmd;\n"
           "           for linmod also singular-numeric, singular-structural or singular-rounding;\n"
           "           for pctmod also ranges or postsim; for nwtmod also no-newton-variable, with-v\n"
           "           or backsolved-v";
}

// Works in two passes: the words are first sorted into plain ones and options, then the options
// are read once the model is known. Options may therefore stand before, between or after the model
// and the directory. After false, o may be partly filled.
bool parse_command_line(const std::vector<std::string>& args, options& o, std::string& error) {
    std::vector<std::string> plain;
    std::vector<std::pair<std::string, std::string>> named;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            plain.push_back(a);
            continue;
        }
        // Only the first equals sign splits, so "--variant=missing-header=H" gives the value
        // "missing-header=H".
        const std::size_t eq = a.find('=');
        if (eq != std::string::npos) {
            named.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        } else if (i + 1 < args.size()) {
            // The next word is taken as the value whatever it looks like, even when it starts with
            // "--"; the increment keeps the loop from reading it again.
            named.emplace_back(a, args[++i]);
        } else {
            error = "option " + a + " wants a value";
            return false;
        }
    }
    if (plain.size() != 2) {
        error = "give the model and the output directory";
        return false;
    }
    o.model = model_identity::find_model(plain[0]);
    if (o.model == nullptr) {
        error = "unknown model \"" + plain[0] + "\" (norvak1, norvak3, linmod, pctmod, shrmod, bsvmod or nwtmod)";
        return false;
    }
    o.outdir = plain[1];
    // Model L: 40 equations and 5 exogenous variables unless the sizes say otherwise.
    if (o.model->kind == model_identity::model_kind::linear) {
        // The defaults for each kind are set before the options are read, so that --sizes can
        // override them. The data-processing models keep the 4, 3 and 20 of the struct.
        o.n1 = 40;
        o.n2 = 5;
        o.n3 = 0;
    }
    // Model P: three sectors.
    if (o.model->kind == model_identity::model_kind::percentage) {
        o.n1 = 3;
        o.n2 = o.n3 = 0;
    }
    // Model S: four commodities; model N: three sectors.
    if (o.model->kind == model_identity::model_kind::newton) {
        o.n1 = 3;
        o.n2 = o.n3 = 0;
    }
    if (o.model->kind == model_identity::model_kind::share) {
        o.n1 = 4;
        o.n2 = o.n3 = 0;
    }
    // Held back until all options are read, because parse_variant describes the model from a copy
    // of o. The last --variant given wins.
    std::string variant;
    for (const auto& [key, value] : named) {
        if (!option_applies(key, o.model->kind)) {
            error = "option " + key + " does nothing for " + std::string(o.model->base_name);
            return false;
        }
        if (key == "--sizes") {
            if (!parse_sizes(value, o, error)) return false;
        } else if (key == "--values") {
            if (value != "exact" && value != "random") {
                error = "--values is exact or random";
                return false;
            }
            o.values = value == "exact" ? value_kind::exact : value_kind::random;
        } else if (key == "--seed") {
            std::int64_t s = 0;
            // Read as a signed number, so the largest seed is 2^63 - 1.
            if (!to_int(value, s) || s < 0) {
                error = "--seed wants a whole number";
                return false;
            }
            o.seed = static_cast<std::uint64_t>(s);
        } else if (key == "--set3-names") {
            if (!yes_or_no(key, value, o.set3_names, error)) return false;
        } else if (key == "--element-names") {
            if (!parse_names(value, o, error)) return false;
        } else if (key == "--rows-from-file") {
            if (!yes_or_no(key, value, o.rows_from_file, error)) return false;
        } else if (key == "--svfm") {
            if (!yes_or_no(key, value, o.svfm, error)) return false;
        } else if (key == "--data-from") {
            o.data_from = value;
        } else if (key == "--variant") {
            variant = value;
        } else {
            error = "unknown option " + key;
            return false;
        }
    }
    // An empty value counts as no variant.
    if (!variant.empty() && !parse_variant(variant, o, error)) return false;
    // Checked after the loop, since --sizes may follow --element-names and change n1. With the
    // default n1 of 4, exactly four names are needed.
    if (o.rows_from_file && static_cast<std::int32_t>(o.element_names.size()) != o.n1) {
        error = "--rows-from-file wants --element-names with one name for each of the " + std::to_string(o.n1) +
                " elements of set 1";
        return false;
    }
    // text_data looks at o.variant, so this test has to come after parse_variant.
    if (!o.element_names.empty() && text_data(o)) {
        error = "--element-names needs a header array data file, not the text-data variant";
        return false;
    }
    return true;
}

}  // namespace model_inputs
