// Closure and shocks from the Command file (see road_state.hpp).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "closure/arg_lists.hpp"
#include "closure/cmdfile_choice.hpp"
#include "closure/component_numbers.hpp"
#include "closure/one_variable.hpp"
#include "closure/shocks.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "files/close_position.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "runfiles/kxun1.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

namespace {

// The component numbers between a shock statement's variable name (w[i]) and its "=", "1,2 3-4",
// read into comps as the closure's statements read theirs; i moves to the "=". A list the reader
// refuses stops the run, and so do a number too large for a component and, through the caller, a
// statement without its "=" or with another word before it.
void component_numbers(const std::vector<std::string>& w, std::size_t& i, const std::string& vname,
                       std::vector<std::int32_t>& comps) {
    const auto eq = std::find(w.begin() + static_cast<std::ptrdiff_t>(i), w.end(), std::string("="));
    std::string text;
    for (auto k = w.begin() + static_cast<std::ptrdiff_t>(i); k != eq; ++k) text += (text.empty() ? "" : " ") + *k;
    i = static_cast<std::size_t>(eq - w.begin());
    if (text.empty()) return;
    // The variable's size, for the reader's report of more components than it has.
    std::int32_t size = 0;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        if (condensed(v) && vt::equal_nocase_trimmed(kd::vcnam(v), vname)) size = kd::ncp(v);
    const std::int32_t room = std::max(qrinc1::totcol, 1);
    vt::array1<std::int32_t> list(room, 0);
    std::int32_t n = 0, endpos = 0;
    bool ok = true, isinc = true, fndend = false;
    std::string errmes;
    // Duplicates are let through: the shock's own check names the components shocked twice.
    clcmp2('w', text, size > 0, vname, size, room, "MMCOMP", list, 0, 0, n, ok, isinc, fndend, endpos, true, false,
           true, errmes);
    if (!ok) stop("E- can not find components.", termination::user_err_id);
    if (fndend) {
        // The list ends before the "=": at a number too large to be one, or at another word.
        const std::size_t at = std::min(static_cast<std::size_t>(std::max(endpos, 1) - 1), text.size());
        const std::string word = text.substr(at, text.find_first_of(" ,-;", at) - at);
        if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
            say("\\\\n %% Component number \"" + word + "\" is not one of 1 to " + std::to_string(room) + ".");
            stop("E-Component number out of range", termination::user_err_id);
        }
        i = w.size();
    }
    for (std::int32_t k = 1; k <= n; ++k) comps.push_back(list(k));
}

// One choice of variable components through the component chooser: the flags of `subset`
// chosen from those of `bigset` equal to 'y' (any when chkbig is false).
struct chooser {
    std::string bigset, subset;
    vt::array1<std::int32_t> bgcomp, sscomp;
    std::string_view bsdesc, ssdesc;
    bool chkbig = true;

    // Returns the number of components named that were chosen already; vnum the variable.
    std::int32_t choose(const std::string& vname, const std::vector<std::int32_t>& comps, std::int32_t cmdnum,
                        std::int32_t& vnum) {
        const std::int32_t n = ncvar();
        vt::array1<std::int32_t> colbf(std::max(n, 1), 0), ncomp(std::max(n, 1), 0);
        vt::array1<std::string> vnam(std::max(n, 1), std::string());
        for (std::int32_t k = 1; k <= n; ++k) {
            colbf(k) = kd::colbf(cvar(k));
            ncomp(k) = kd::ncp(cvar(k));
            vnam(k) = vt::trim_right(std::string(kd::vcnam(cvar(k))));
        }
        choice_state ch{n, ncomp, vnam, colbf, bsdesc, ssdesc, bigset, 0, subset, 0, chkbig, 'y', bgcomp, sscomp};
        const auto number = static_cast<std::int32_t>(comps.size());
        vt::array1<std::int32_t> list(std::max<std::int32_t>(number, 1), 0);
        for (std::int32_t k = 1; k <= number; ++k) list(k) = comps[static_cast<std::size_t>(k - 1)];
        std::int32_t nadd = 0, notnew = 0;
        bool doneok = false;
        std::string errmes;
        vnum = 0;
        cai1v2(ch, vname, comps.empty() ? 'a' : 's', 'y', 't', vnum, std::max<std::int32_t>(number, 1), 0, number,
               list, nadd, notnew, true, cmdnum, 1, doneok, errmes);
        if (!doneok) stop(errmes.empty() ? "E-Choice of components refused" : errmes, termination::user_err_id);
        if (vnum >= 1 && vnum <= n) vnum = cvar(vnum);
        return notnew;
    }
};

// The components that the argument list after variable vname in the second word of statement n
// names (sets, subsets and elements, through the Command file's argument reader).
std::vector<std::int32_t> argument_components(std::int32_t n, const std::string& vname) {
    std::string errmes, word;
    std::int32_t pos = 0, next = 0;
    cmgnwc(word, n, 1, pos, 0, errmes);
    cmgnwc(word, n, pos, next, 0, errmes);
    const std::int32_t start = next - static_cast<std::int32_t>(word.size());
    constexpr std::int32_t mmarg = 7;
    vt::array1<std::int32_t> arg(mmarg, 0);
    vt::array1<std::string> arge(mmarg, std::string());
    std::int32_t narg = 0;
    cmgas(n, start, next, true, mmarg, narg, arg, arge, errmes);
    const std::int32_t nvar = kd::numvc;
    vt::array1<std::string> vnam(std::max(nvar, 1), std::string());
    for (std::int32_t v = 1; v <= nvar; ++v) vnam(v) = vt::trim_right(std::string(kd::vcnam(v)));
    const std::int32_t mmcomp = std::max(qrinc1::totcol, 1);
    vt::array1<std::int32_t> comps(mmcomp, 0);
    std::int32_t ncmp = 0;
    bool argok = false, isinc = false;
    clcmpa(vname, mmarg, narg, arg, arge, nvar, vnam, kd::vcnind, qrinc1::vcstn, mmcomp, "MMCOMP", 0, comps, ncmp,
           false, vnam, argok, isinc, errmes);
    if (!argok) stop("E-Shock arguments not understood", termination::user_err_id);
    std::vector<std::int32_t> out;
    for (std::int32_t k = 1; k <= ncmp; ++k) out.push_back(comps(k));
    return out;
}

void count_components(const std::string& flags, vt::array1<std::int32_t>& per_var) {
    for (std::int32_t k = 1; k <= ncvar(); ++k) {
        const std::int32_t v = cvar(k);
        std::int32_t n = 0;
        for (std::int32_t c = 1; c <= kd::ncp(v); ++c)
            if (flags[column_index({v, c}).at] == 'y') ++n;
        per_var(k) = n;
    }
}

// A shock statement that names components an earlier one shocked: the run stops, naming them,
// rather than keep one of the two values.
[[noreturn]] void shocked_twice(std::int32_t vnum, const std::vector<std::int32_t>& comps, const std::string& before) {
    std::vector<std::int32_t> all;
    if (comps.empty())
        for (std::int32_t c = 1; c <= kd::ncp(vnum); ++c) all.push_back(c);
    const std::vector<std::int32_t>& named = comps.empty() ? all : comps;
    // Those an earlier statement shocked, and those this one names more than once.
    std::vector<std::int32_t> seen, listed;
    for (const std::int32_t c : named) {
        const bool again = std::find(seen.begin(), seen.end(), c) != seen.end();
        seen.push_back(c);
        const bool earlier = before[column_index({vnum, c}).at] == 'y';
        if ((earlier || again) && std::find(listed.begin(), listed.end(), c) == listed.end()) listed.push_back(c);
    }
    std::string list;
    for (const std::int32_t c : listed) list += (list.empty() ? "" : ", ") + std::to_string(c);
    const auto count = listed.size();
    const std::string name(vt::trim_right(std::string(kd::vcnam(vnum))));
    say("\\\\n %% Component" + std::string(count == 1 ? " " : "s ") + list + " of variable '" + name + "' " +
        (count == 1 ? "is" : "are") + " shocked more than once.\\\\n   Shock each component once.");
    stop("E-Component shocked twice", termination::user_err_id);
}

// The closure, shock and subtotal statements name condensed variables only. A backsolved one is
// endogenous in every closure: a statement naming it stops the run, saying so. A statement that
// makes the Newton variable endogenous is said to be overridden; one that shocks it stops the run.
void backsolved_and_newton_variables_in_closure() {
    for (std::int32_t n = 1; n <= vtcm::ncm; ++n) {
        const std::vector<std::string> w = statement_words(n);
        if (w.size() < 2) continue;
        const std::string& keyword = w[0];
        const bool shock = vt::equal_nocase(keyword, "shock"), subtotal = vt::equal_nocase(keyword, "subtotal");
        const bool endogenous = vt::equal_nocase(keyword, "endogenous");
        if (!shock && !subtotal && !endogenous && !vt::equal_nocase(keyword, "exogenous")) continue;
        bool newton = false;
        for (std::size_t i = 1; i < w.size() && !(subtotal && w[i] == "=") && (i == 1 || !shock); ++i) {
            const std::string name = w[i].substr(0, w[i].find('('));
            for (std::int32_t v = 1; v <= kd::numvc; ++v) {
                if (!vt::equal_nocase_trimmed(kd::vcnam(v), name)) continue;
                if (backsolved(v)) {
                    say("\\\\n %% Variable '" + std::string(vt::trim_right(std::string(kd::vcnam(v)))) +
                        "' is backsolved: its values come from its own equation after each\\\\n   step, so it "
                        "must stay endogenous and no \"" + keyword + "\" statement may name it.");
                    stop("E-Backsolved variable must stay endogenous", termination::user_err_id);
                }
                newton = newton || v == delnewtl::delnewti;
            }
        }
        // The Newton variable's shock is the program's: 1 on a Newton correction, else none.
        if (shock && newton && delnewtl::delnewtl[0]) {
            say("\\\\n %% The Newton variable \"$del_Newton\" is shocked by the program itself, on each Newton\\\\n"
                "   correction: no \"shock\" statement may name it.");
            stop("E-Newton variable shocked", termination::user_err_id);
        }
        if (endogenous && newton && delnewtl::delnewtl[0]) {
            say("\\\\n %%WARNING. The Newton variable \"$del_Newton\" is exogenous in every closure:\\\\n   the "
                "\"endogenous\" statement naming it does not make it endogenous.");
            termination::vtwrn("in", 1);
        }
    }
}

}  // namespace

void closure_and_shocks() {
    const std::int32_t totcol = qrinc1::totcol;
    backsolved_and_newton_variables_in_closure();
    for (std::string_view refused : {"swap", "take closure", "modify closure", "ashock", "tshock"}) {
        std::int32_t n = 0;
        std::string errmes;
        cmgnck(refused, n, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
        if (n != 0) not_here("the Command-file statement \"" + std::string(refused) + "\"", "Statement " + std::string(refused));
    }
    // "rest endogenous" leaves the components not chosen exogenous endogenous; "endogenous ..."
    // with "rest exogenous" chooses the endogenous ones instead. The statements are read by the
    // component chooser of the Command file, one after the other.
    const std::vector<std::int32_t> rest_endo = all_statements("rest endogenous");
    const std::vector<std::int32_t> rest_exo = all_statements("rest exogenous");
    if (rest_endo.size() + rest_exo.size() != 1) {
        say("\\\\n %% The Command file must have one \"rest endogenous\" or one \"rest exogenous\" statement.");
        stop("E-Closure not complete", termination::user_err_id);
    }
    const bool choose_exo = !rest_endo.empty();
    chooser_arrays ca(totcol);
    const std::int32_t nvar = ca.nvar, mmlist = ca.mmlist;
    vt::array1<std::string>& var = ca.var;
    vt::array1<std::int32_t>&vectle = ca.vectle, &none = ca.none, &newcom = ca.newcom, &newlis = ca.newlis,
                         &emptylist = ca.emptylist, &chooser_comps = ca.comps;
    std::string bset(static_cast<std::size_t>(totcol), ' '), sset(static_cast<std::size_t>(totcol), ' ');
    std::string chosen(static_cast<std::size_t>(totcol), 'n'), sbtdes;
    {
        // One call reads every statement of the keyword and reports the total it chose.
        std::int32_t nnewls = 0, totalc = 0;
        std::string errmes;
        cmchss("in the model", choose_exo ? "exogenous" : "endogenous", 'n', nvar, var, vectle, mmlist, "MMLIST",
               vectle, 0, emptylist, none, 0, emptylist, newcom, nnewls, newlis, totalc, 80, totcol, bset, totcol,
               sset, std::max(totcol, 1), "MMCOMP", chooser_comps, true, qrinc1::cvcnin, qrinc1::cvcstn, sbtdes, true, false, var,
               errmes);
        for (std::int32_t j = 0; j < totcol; ++j)
            if (sset[static_cast<std::size_t>(j)] == 'y') chosen[static_cast<std::size_t>(j)] = 'y';
    }
    struct {
        std::string subset;
    } exo{chosen};
    C.exogenous.assign(static_cast<std::size_t>(totcol), 'n');
    for (std::int32_t j = 1; j <= totcol; ++j) {
        const bool in_subset = exo.subset[static_cast<std::size_t>(j - 1)] == 'y';
        C.exogenous[column_at(j)] = in_subset == choose_exo ? 'y' : 'n';
    }
    // The Newton variable is exogenous whatever the closure statements say.
    for (const variable_component k : newton_components()) C.exogenous[column_index(k)] = 'y';

    chooser sh;
    sh.bigset.assign(C.exogenous.in_order().begin(), C.exogenous.in_order().end());
    sh.subset.assign(static_cast<std::size_t>(totcol), 'n');
    sh.bgcomp.assign(std::max(ncvar(), 1), 0);
    sh.sscomp.assign(std::max(ncvar(), 1), 0);
    count_components(sh.bigset, sh.bgcomp);
    sh.bsdesc = "exogenous";
    sh.ssdesc = "shocked";
    C.total.assign(static_cast<std::size_t>(totcol), 0.0f);
    for (const std::int32_t n : all_statements("shock")) {
        const std::vector<std::string> w = statement_words(n);
        std::size_t i = 1;
        if (i >= w.size()) stop("E-Shock statement without a variable", termination::user_err_id);
        std::string vname = w[i++];
        std::vector<std::int32_t> comps;
        if (const std::size_t open = vname.find('('); open != std::string::npos) {
            // Element or set arguments, "shock v(\"e1\") = 1 ;": the components they name.
            comps = argument_components(n, vname.substr(0, open));
            vname.resize(open);
            while (i < w.size() && w[i] != "=") ++i;
        } else {
            component_numbers(w, i, vname, comps);
        }
        if (i >= w.size() || w[i] != "=") {
            say("\\\\n %% A shock statement is \"shock <variable> [<components>] = <values> ;\".");
            stop("E-Shock statement not understood", termination::user_err_id);
        }
        ++i;
        const std::string before = sh.subset;
        std::int32_t vnum = 0;
        // A component the statement names twice is refused before the chooser counts it twice.
        std::vector<std::int32_t> sorted = comps;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            for (std::int32_t v = 1; v <= kd::numvc; ++v)
                if (condensed(v) && vt::equal_nocase_trimmed(kd::vcnam(v), vname)) shocked_twice(v, comps, before);
        if (sh.choose(vname, comps, n, vnum) > 0) shocked_twice(vnum, comps, before);
        std::vector<matrix_column> cols;
        for (std::int32_t j = 1; j <= totcol; ++j)
            if (sh.subset[static_cast<std::size_t>(j - 1)] == 'y' && before[static_cast<std::size_t>(j - 1)] != 'y')
                cols.push_back(column_at(j));
        if (i < w.size() && vt::equal_nocase(w[i], "select")) not_here("\"select from\" shocks", "Select from");
        if (i < w.size() && vt::equal_nocase(w[i], "file")) {
            const std::string file = i + 1 < w.size() ? w[i + 1] : std::string();
            not_here("shocks read from a file (file '" + file + "' for variable '" + vname + "')", "Shock file");
        }
        const bool uniform = i < w.size() && vt::equal_nocase(w[i], "uniform");
        if (uniform) ++i;
        std::vector<float> values;
        for (; i < w.size(); ++i) {
            char* end = nullptr;
            const float v = std::strtof(w[i].c_str(), &end);
            if (end == w[i].c_str() || *end != '\0') {
                say("\\\\n %% Shock value \"" + w[i] + "\" is not a number.");
                stop("E-Shock value not a number", termination::user_err_id);
            }
            values.push_back(v);
        }
        if (values.size() == 1) values.assign(cols.size(), values[0]);
        if (values.size() != cols.size()) {
            say("\\\\n %% The shock statement gives " + std::to_string(values.size()) + " values for " +
                std::to_string(cols.size()) + " components.");
            stop("E-Number of shock values wrong", termination::user_err_id);
        }
        // The values go to the components in the order the statement names them ("shock f 3 1 =
        // 30 10 ;" gives component 3 the value 30), which is the column order when it names none.
        std::vector<matrix_column> named;
        for (const std::int32_t c : comps) named.push_back(column_index({vnum, c}));
        std::vector<matrix_column> sorted_named = named;
        std::sort(sorted_named.begin(), sorted_named.end());
        const std::vector<matrix_column>& order = !named.empty() && sorted_named == cols ? named : cols;
        for (std::size_t k = 0; k < order.size(); ++k) C.total[order[k]] = values[k];
    }
    C.shocked.assign(sh.subset.begin(), sh.subset.end());
    // ... and shocked: by 0 on the usual steps (unless the Command file says otherwise), by 1 in a
    // Newton correction (kxnwsh).
    for (const variable_component k : newton_components()) C.shocked[column_index(k)] = 'y';

    // The pointer lists of the solution driver: endogenous and shocked components per variable,
    // the component numbers of the partly chosen variables, the shocks in column order.
    std::string errmes;
    qrinc1::endcmp.assign(qrinc1::numcvc, 0);
    qrinc1::shcomp.assign(qrinc1::numcvc, 0);
    std::vector<std::int32_t> endl, shl;
    std::vector<float> shocks;
    for (std::int32_t k = 1; k <= ncvar(); ++k) {
        const std::int32_t v = cvar(k);
        std::vector<std::int32_t> en, sc;
        for (std::int32_t c = 1; c <= kd::ncp(v); ++c) {
            const matrix_column j = column_index({v, c});
            if (C.exogenous[j] != 'y') en.push_back(c);
            if (C.shocked[j] == 'y') {
                sc.push_back(c);
                shocks.push_back(C.total[j]);
            }
        }
        qrinc1::endcmp(k) = static_cast<std::int32_t>(en.size());
        qrinc1::shcomp(k) = static_cast<std::int32_t>(sc.size());
        if (!en.empty() && static_cast<std::int32_t>(en.size()) < kd::ncp(v)) endl.insert(endl.end(), en.begin(), en.end());
        if (!sc.empty() && static_cast<std::int32_t>(sc.size()) < kd::ncp(v)) shl.insert(shl.end(), sc.begin(), sc.end());
    }
    const auto nlist = static_cast<std::int64_t>(std::max(endl.size(), shl.size()));
    if (nlist > qrinc5::endlst.size() || static_cast<std::int64_t>(shocks.size()) > qrinc5::shock.size())
        stop("E-Closure lists longer than their storage", termination::prog_err_id);
    for (std::size_t k = 0; k < endl.size(); ++k) qrinc5::endlst(static_cast<std::int64_t>(k + 1)) = endl[k];
    for (std::size_t k = 0; k < shl.size(); ++k) qrinc5::shlst(static_cast<std::int64_t>(k + 1)) = shl[k];
    qrinc5::tndlst = static_cast<std::int32_t>(endl.size());
    qrinc5::tshlst = static_cast<std::int32_t>(shl.size());
    qrinc5::tshock = static_cast<std::int32_t>(shocks.size());
    vt::array1<float> total(std::max<std::int32_t>(qrinc5::tshock, 1), 0.0f);
    for (std::size_t k = 0; k < shocks.size(); ++k) total(static_cast<std::int64_t>(k + 1)) = shocks[k];
    for (std::int32_t j = 1; j <= totcol; ++j)
        qrinc5::shenv(j) = C.shocked[column_at(j)] == 'y' ? 's' : ' ';
    choose_subtotals();
    // The total shocks go to the shock work file, which the step reads back.
    vtrew(kxun1::swkun, errmes);
    wrswk(kxun1::swkun, "SHOC", qrinc5::tshock, total, errmes);

    // The labels of rows and columns in the reports.
    lhs_label_tables& t = C.labels;
    t.stav = t.stelav = true;
    t.mmnst = kd::mmnst;
    t.numst = kd::numst;
    t.ssz = &kd::ssz;
    t.stelst = &kd::stelst;
    t.elad = &kd::stadd;
    t.stel = qrinc3::stel.view();
    t.mmel = static_cast<std::int32_t>(t.stel.size());
    t.eqav = t.vcarav = true;
    t.mmneq = kd::mmneq;
    t.numeq = kd::numeq;
    t.eqnam = &kd::eqnam;
    t.eqnind = &kd::eqnind;
    t.eqstat = &kd::eqstat;
    t.deqstn = kd::deqstn;
    t.eqstn = &kd::eqstn;
    t.mmnvar = t.mmnvr2 = t.nvar = qrinc1::numcvc;
    t.vnam = &qrinc1::cvcnam;
    t.ncomp = &qrinc1::cvcncp;
    t.endcmp = &qrinc1::endcmp;
    t.mmlist = qrinc5::mmlist;
    t.endlst = &qrinc5::endlst;
    t.vcnind = &qrinc1::cvcnin;
    t.dvcstn = qrinc1::dcvcsn;
    t.vcstn = &qrinc1::cvcstn;
    C.ready = true;
}

}  // namespace model_program::simulation
