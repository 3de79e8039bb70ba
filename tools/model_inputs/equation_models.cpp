// The test models with equations of the writer, described by their sets, coefficients,
// variables, equations and updates. Model L, the linear one: sets EQ and EX; coefficients A(EQ,EQ),
// G(EQ,EX) and LV(EQ) read from the data file; variables x(EQ) and f(EX) of change type; the
// equations E(i): SUM(j, A(i,j) x(j)) + SUM(k, G(i,k) f(k)) = 0; the update (CHANGE) LV = x.
// Its statement and table files, data, command file and the answer a dense solve gives.
#include <array>
#include <cmath>
#include <filesystem>

#include "aux_table_builder.hpp"
#include "files/creation_info.hpp"
#include "headerarray/file_metadata.hpp"
#include "equation_models.hpp"
#include "runtime/vtrcon.hpp"

namespace model_inputs {

namespace {

namespace mi = model_identity;

// Builds small test models as tables of sets, coefficients, variables, equations and updates, and
// turns such a table into the contents of a statement file and an Auxiliary Table file. The tables
// refer to each other by 1-based position, with 0 for none, so the order of the entries in each
// model is part of its meaning. describe_equation_model first lists the statements and then
// derives its counts and headers from that list and the same tables. The data and shock functions
// work apart from this, from the same options, so their sizes and starting values have to agree
// with the model of the same name.
constexpr std::int32_t model_compiler_version = 41000;
// Where the model compiler found the model: its own file in a folder of its own.
std::string model_source(const mi::model_program& m, std::string_view suffix) {
    // The base name serves as both folder and file name: a base name "abc" with the suffix ".inf"
    // gives "/models/abc/abc.inf".
    return "/models/" + std::string(m.base_name) + "/" + std::string(m.base_name) + std::string(suffix);
}

// Narrows a container size to the 32-bit integers of the tables. It also turns a 0-based index
// into a table position, as in count(i + 1).
std::int32_t count(std::size_t n) {
    return static_cast<std::int32_t>(n);
}

using program_count = model_inputs::program_count;

// 64 random bits from a counter and the seed, the same on every platform.
std::uint64_t mix(std::uint64_t x) {
    // This is the SplitMix64 step: the increment followed by two xor-shift multiplications. The
    // arithmetic is unsigned, so overflow wraps in a defined way and the result depends on the
    // input alone.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A number in [-1, 1) with eight binary digits.
float unit_value(std::uint64_t seed, std::uint64_t n) {
    // Keeping the top byte gives q from 0 to 255, so 0 maps to -1, 128 to 0 and 255 to 0.9921875.
    // These are exact in single precision. Zero is a possible result, so an entry that was drawn
    // can still be zero.
    const std::int64_t q = static_cast<std::int64_t>(mix(seed * 1000003ULL + n) >> 56);  // 0 .. 255
    return static_cast<float>(q - 128) / 128.0f;
}


// The statements of a model with equations in their order: the file, the SETs, each
// coefficient and its READ, the variables, the equations (with the coefficients they need) and
// the updates.
std::vector<statement> statements(const equation_model& m) {
    std::vector<statement> st;
    std::int32_t line = 1;
    st.push_back({"fl", 1, ++line, {}});
    // Sets of the POSTSIM part are passed over here but keep their place in the numbering: the row
    // is the position in m.sets, not a count of the statements written so far.
    for (std::size_t i = 0; i < m.sets.size(); ++i)
        if (!m.sets[i].postsim) st.push_back({"st", count(i + 1), ++line, {}});
    // READs are numbered across both parts of the model. The read headers in
    // describe_equation_model follow coefficient order instead, so the two agree only while the
    // POSTSIM coefficients with a header come after the ordinary ones.
    std::int32_t nrd = 0;
    for (std::size_t c = 0; c < m.coefficients.size(); ++c) {
        if (m.coefficients[c].postsim) continue;
        st.push_back({"cs", count(c + 1), ++line, {}});
        // An empty header means the coefficient is not read, so it gets a declaration and no READ.
        // The READ lists the coefficient itself as the one it needs.
        if (!m.coefficients[c].header.empty()) st.push_back({"rd", ++nrd, ++line, {count(c + 1)}});
    }
    for (std::size_t v = 0; v < m.variables.size(); ++v) st.push_back({"vc", count(v + 1), ++line, {}});
    for (std::size_t e = 0; e < m.equations.size(); ++e)
        st.push_back({"eq", count(e + 1), ++line, m.equations[e].coefficients});
    for (std::size_t u = 0; u < m.updates.size(); ++u)
        st.push_back({"ud", count(u + 1), ++line, {m.updates[u].coefficient}});
    // File 2 is the output file that describe_equation_model adds under the same condition. Its
    // statement is not marked as POSTSIM, as it comes before the part begins.
    if (m.postsim) {
        // the output file, then POSTSIM (BEGIN) ; its sets, coefficients and READs, the FORMULA of
        // R and the WRITEs ; POSTSIM (END) ;
        st.push_back({"fl", 2, ++line, {}});
        // Leaves a line for POSTSIM (BEGIN), which has no entry in the statement table.
        line += 1;
        for (std::size_t i = 0; i < m.sets.size(); ++i)
            if (m.sets[i].postsim) st.push_back({"st", count(i + 1), ++line, {}, true});
        for (std::size_t c = 0; c < m.coefficients.size(); ++c) {
            if (!m.coefficients[c].postsim) continue;
            st.push_back({"cs", count(c + 1), ++line, {}, true});
            if (!m.coefficients[c].header.empty()) st.push_back({"rd", ++nrd, ++line, {count(c + 1)}, true});
        }
        // The formula's coefficients are fixed numbers: 5 is R, 1 is X1 and 2 is X2 in
        // percentage_model. A model that sets postsim has to keep these positions, which the FMLC
        // and FM1 headers use as well.
        st.push_back({"fm", 1, ++line, {5, 1, 2}, true});
        for (std::size_t w = 0; w < m.writes.size(); ++w)
            st.push_back({"wr", count(w + 1), ++line, {m.writes[w].coefficient}, true});
    }
    return st;
}

// The coefficient holding the levels values of each variable in turn (0: none).
void give_levels(equation_model& m, const std::vector<std::int32_t>& levels) {
    // Stops at the shorter of the two lists, so variables beyond the end of levels keep the value
    // they had.
    for (std::size_t v = 0; v < m.variables.size() && v < levels.size(); ++v) m.variables[v].levels = levels[v];
}

}  // namespace

// Makes the linear model with n1 equations and n2 exogenous variables. Set 1 is EQ and set 2 is
// EX, so the sets {1, 2} of G mean G(EQ,EX).
equation_model linear_model(const options& o) {
    equation_model m;
    m.sets = {{"EQ", "Equations and endogenous variables", "e", "Equation ", o.n1},
              {"EX", "Exogenous variables", "k", "Exogenous ", o.n2}};
    m.coefficients = {{"A", {1, 1}, "Coefficients of x in the equations", std::string(mi::lin_a_header), false},
                      {"G", {1, 2}, "Coefficients of f in the equations", std::string(mi::lin_g_header), false},
                      {"LV", {1}, "Levels moved by x", std::string(mi::lin_lv_header), true}};
    m.variables = {{"x", {1}, "Endogenous changes", 'c', {1}}, {"f", {2}, "Exogenous changes", 'c', {2}}};
    m.equations = {{"E", {1}, "The linear system", 2, {1, 2}}};
    // The numbers are the coefficient, then the variable: coefficient 3, LV, is moved by variable
    // 1, x, as a change.
    m.updates = {{'c', 3, 1}};
    if (o.variant == "levels") give_levels(m, {3, 0});  // x changes LV
    return m;
}

// Makes a model over one set of n1 sectors, with x2 tied to x1 by B and y as the sum of both. The
// variants are applied to the finished base model, and since they only append entries or set
// fields, the base numbers stay valid.
equation_model percentage_model(const options& o) {
    equation_model m;
    m.sets = {{"S", "Sectors", "s", "Sector ", o.n1}};
    m.coefficients = {{"X1", {1}, "First input", std::string(mi::pct_x1_header), true},
                      {"X2", {1}, "Second input", std::string(mi::pct_x2_header), true},
                      {"Y", {1}, "Output, X1 + X2", std::string(mi::pct_y_header), true},
                      {"B", {1}, "Elasticity of x2 to x1", std::string(mi::pct_b_header), false}};
    m.variables = {{"x1", {1}, "First input", 'p', {1, 4}},
                   {"x2", {1}, "Second input", 'p', {2, 4}},
                   {"y", {1}, "Output", 'p', {3}}};
    m.equations = {{"E_x2", {1}, "x2 follows x1", 2, {4}}, {"E_y", {1}, "Output is the sum", 3, {1, 2, 3}}};
    // X1, X2 and Y are each updated by the percentage change of the variable with the same number.
    // B has no update, in line with its false updated flag.
    m.updates = {{'p', 1, 1}, {'p', 2, 2}, {'p', 3, 3}};
    if (o.variant == "postsim") {
        // SP becomes set 2 and has the size of S. Its elements get names of their own, such as p1
        // beside s1.
        m.sets.push_back({"SP", "Sectors after the simulation", "p", "Post sector ", o.n1, true});
        // R must be appended first to become coefficient 5, with X1P as 6, because the formula and
        // the WRITEs below use those numbers. R has no header because the formula computes it,
        // while X1P reads the header of X1 a second time.
        m.coefficients.push_back({"R", {1}, "Ratio of X1 to X2 after the simulation", "", false, true});
        m.coefficients.push_back(
            {"X1P", {1}, "First input as the data file holds it", std::string(mi::pct_x1_header), false, true});
        m.postsim = true;
        m.writes = {{5, std::string(mi::pct_ratio_header), "Ratio of X1 to X2 after the simulation"},
                    {6, std::string(mi::pct_x1_read_header), "First input as the data file holds it"}};
    }
    // Index 1 is X2, the second coefficient. The text is kept without its closing ";", which
    // describe_equation_model adds.
    if (o.variant == "ranges") m.coefficients[1].range = "GT0";  // X2 RANGE (>0)
    if (o.variant == "levels") give_levels(m, {1, 2, 3});
    return m;
}

// Gives starting values that satisfy Y = X1 + X2 in each sector. For i = 1, 2, 3 they are X1 = 1,
// 2, 3, X2 = 3, 4, 2, Y = 4, 6, 5 and B = 1, 0.5, 2. X2 stays between 2 and 4, so it meets the
// range "GT0" and can divide X1 in the ratio R.
percentage_data make_percentage_data(const options& o) {
    percentage_data d;
    constexpr float b[] = {1.0f, 0.5f, 2.0f};
    for (std::int32_t i = 1; i <= o.n1; ++i) {
        d.x1.push_back(static_cast<float>(i));
        d.x2.push_back(static_cast<float>(2 + (i % 3)));
        d.y.push_back(d.x1.back() + d.x2.back());
        d.b.push_back(b[(i - 1) % 3]);
    }
    return d;
}

// Makes a model with two scalars, Y and T, whose empty set lists mean no arguments. X = S * Y
// becomes an equation in percentage changes without coefficients, while the total weighs each x by
// X. It reads o.model, which must point to a model program.
equation_model share_model(const options& o) {
    equation_model m;
    m.sets = {{"COM", "Commodities", "c", "Commodity ", o.n1}};
    m.coefficients = {{"X", {1}, "Value of each commodity, S * Y", std::string(mi::shr_x_header), true},
                      {"S", {1}, "Share of each commodity", std::string(mi::shr_s_header), true},
                      {"Y", {}, "Scale of the values", std::string(mi::shr_y_header), true},
                      {"T", {}, "Total value, SUM(c, X(c))", std::string(mi::shr_t_header), true}};
    m.variables = {{"x", {1}, "Value of each commodity", 'p', {1}},
                   {"s", {1}, "Share of each commodity", 'p', {}},
                   {"y", {}, "Scale of the values", 'p', {}},
                   {"t", {}, "Total value", 'p', {4}}};
    m.equations = {{"E_x", {1}, "Value is share times scale", 3, {}},
                   {"E_t", {}, "The total is the sum of the values", 2, {1, 4}}};
    m.updates = {{'p', 1, 1}, {'p', 2, 2}, {'p', 3, 3}, {'p', 4, 4}};
    if (o.model->backsolved) {
        // x substituted out with E_x (which has no coefficients): s and y take its place in E_t,
        // with the coefficients X.
        m.variables[0].status = 'b';
        // Names equation 1, E_x, as the one that gives x back. The equation's own status must
        // change together with the variable's, as is done below. The variable and the equation
        // remain in their tables, so the numbers used by the updates do not move.
        m.variables[0].backsolve = 1;
        m.variables[0].coefficients = {};
        m.variables[1].coefficients = m.variables[2].coefficients = {1};
        m.equations[0].status = 'b';
    }
    if (o.variant == "levels") give_levels(m, {1, 2, 3, 4});
    return m;
}

// Shares are c / (1 + ... + n1), so they add up to 1 but for rounding. With n1 = 3 the sum is 6,
// the shares are 1/6, 2/6 and 3/6, and the values 33.3, 66.7 and 100 add up to the scale of 200.
// With n1 = 0 the loop does not run, so nothing is divided by the zero sum.
share_data make_share_data(const options& o) {
    share_data d;
    const std::int32_t sum = o.n1 * (o.n1 + 1) / 2;
    constexpr float scale = 200.0f;
    for (std::int32_t c = 1; c <= o.n1; ++c) {
        d.s.push_back(static_cast<float>(c) / static_cast<float>(sum));
        d.x.push_back(scale * static_cast<float>(c) / static_cast<float>(sum));
    }
    // The scalars are stored as vectors of one value. The total equals the scale because the
    // shares add up to 1.
    d.y = {scale};
    d.t = {scale};
    return d;
}

// Gives one shock per commodity by repeating four values, so commodity 5 gets 5 again and
// commodity 6 gets -4.
std::vector<float> share_shocks(const options& o) {
    constexpr float s[] = {5.0f, -4.0f, 10.0f, 2.0f};
    std::vector<float> v;
    for (std::int32_t c = 1; c <= o.n1; ++c) v.push_back(s[(c - 1) % 4]);
    return v;
}

// Makes a model whose equations hold in the levels, with a levels coefficient for each variable
// except the Newton variable. Optional parts are appended in a fixed order, V and then the Newton
// variable, because later lines and tables address them by number.
equation_model newton_model(const options& o) {
    equation_model m;
    m.sets = {{"S", "Sectors", "s", "Sector ", o.n1}};
    m.coefficients = {{"X1", {1}, "First input", std::string(mi::nwt_x1_header), true},
                      {"X2", {1}, "Second input", std::string(mi::nwt_x2_header), true},
                      {"Y", {1}, "Output, X1 + X2", std::string(mi::nwt_y_header), true},
                      {"W", {1}, "Geometric mean of X1 and X2", std::string(mi::nwt_w_header), true}};
    m.variables = {{"x1", {1}, "First input", 'p', {1, 2}, 1},
                   {"x2", {1}, "Second input", 'p', {1, 2}, 2},
                   {"y", {1}, "Output", 'p', {3}, 3},
                   {"w", {1}, "Geometric mean", 'p', {4}, 4}};
    // The Newton variable is present unless its one variant removes it. The variants with V are
    // different strings, so they imply that it is present.
    const bool newton = o.variant != "no-newton-variable";
    const bool with_v = o.variant == "with-v" || o.variant == "backsolved-v";
    // The fourth term of each equation is the Newton variable's, so the number of terms has to
    // follow the flag that adds the variable. E_v can use a plain 4 because V occurs only together
    // with the Newton variable.
    const std::int32_t terms = newton ? 4 : 3;
    m.equations = {{"E_y", {1}, "Output is the sum", terms, {1, 2, 3}},
                   {"E_w", {1}, "W squared is X1 times X2", terms, {1, 2, 4}}};
    m.updates = {{'p', 1, 1}, {'p', 2, 2}, {'p', 3, 3}, {'p', 4, 4}};
    if (with_v) {
        // V = X1 Y over S, its variable v before the Newton variable; E_v with its Newton term.
        m.coefficients.push_back({"V", {1}, "First input times output", std::string(newton_v_header), true});
        // With four variables and two equations before it, v becomes variable 5 and E_v equation
        // 3. The indices [4] and [2] and the backsolve number 3 below depend on this.
        m.variables.push_back({"v", {1}, "First input times output", 'p', {5}, 5});
        m.equations.push_back({"E_v", {1}, "V is X1 times Y", 4, {1, 3, 5}});
        m.updates.push_back({'p', 5, 5});
        if (o.variant == "backsolved-v") {
            // v substituted out with E_v, which leaves the condensed system.
            m.variables[4].status = 'b';
            m.variables[4].backsolve = 3;
            m.variables[4].coefficients = {};
            m.equations[2].status = 'b';
        } else {
            // A variable lists each coefficient that multiplies it in some equation once. x1 has
            // X1 in E_y, X1 X2 in E_w and now X1 Y in E_v, which makes {1, 2, 3}. When v is
            // backsolved, E_v leaves the system and the shorter lists stay.
            m.variables[0].coefficients = {1, 2, 3};  // x1 and y in E_v, with X1 Y
            m.variables[2].coefficients = {1, 3};
        }
    }
    // Added last, so that it does not shift the numbers of the model's own variables. It has no
    // arguments, no update and no levels coefficient, and it lists every coefficient of the model,
    // including V when present.
    if (newton)
        m.variables.push_back({std::string(newton_variable_name), {}, "Newton correction", 'c',
                               with_v ? std::vector<std::int32_t>{1, 2, 3, 4, 5} : std::vector<std::int32_t>{1, 2, 3, 4}});
    return m;
}

// Starting values meet the model's equations exactly: with i = 3, X1 = 3, X2 = 12, Y = 15, W = 6
// since 6 * 6 = 3 * 12, and V = 3 * 15 = 45. V is filled for every variant, including those whose
// model lacks it.
newton_data make_newton_data(const options& o) {
    newton_data d;
    for (std::int32_t i = 1; i <= o.n1; ++i) {
        const auto f = static_cast<float>(i);
        d.x1.push_back(f);
        d.x2.push_back(4.0f * f);
        d.y.push_back(5.0f * f);
        d.w.push_back(2.0f * f);
        d.v.push_back(5.0f * f * f);
    }
    return d;
}

// Fills the statement file d.axs with counts and flags, then the table d.axt header by header.
// Both come from the same model and statement list, which keeps the counts equal to the lengths of
// the headers. Headers of absent features are still written, with no rows. The program's name and
// stamp come from o.model, which must be set.
model_description describe_equation_model(const options& o, const equation_model& em) {
    const mi::model_program& m = *o.model;
    const std::vector<statement> st = statements(em);
    const std::int32_t numig = count(st.size());
    std::int32_t tcsrig = 0;
    for (const statement& s : st) tcsrig += count(s.coefficients.size());
    const std::int32_t ncs = count(em.coefficients.size()), nst = count(em.sets.size()), nfl = em.postsim ? 2 : 1;
    // Counts coefficients with a header, the same test by which statements() writes a READ and the
    // loop further down fills the read headers. All three have to change together.
    std::int32_t nrd = 0;
    for (const auto& c : em.coefficients) nrd += c.header.empty() ? 0 : 1;
    const std::int32_t nwr = count(em.writes.size()), nfm = em.postsim ? 1 : 0;
    const std::int32_t nvc = count(em.variables.size()), neq = count(em.equations.size());
    std::int32_t ncsn = 0, nvcstn = 0, neqstn = 0, tcsmvc = 0, tnumce = 0;
    // The condensed variables and those backsolved (numcvc, xcvcsn, numbvc, xbvcsn).
    std::array<std::int32_t, 4> benf1{};
    // These sums are the lengths of the flattened set lists written later. The linear model has 2
    // + 2 + 1 = 5 for its coefficients, the length of CSTN.
    for (const auto& c : em.coefficients) ncsn += count(c.sets.size());
    for (const auto& v : em.variables) {
        nvcstn += count(v.sets.size()), tcsmvc += count(v.coefficients.size());
        // A condensed variable is counted in both pairs, a backsolved one only in the second. In
        // the backsolved share model, if s, y and t have status 'c', the result is {3, 1, 4, 2}.
        // CVTP and BVTP below apply the same tests, so they get 3 and 4 entries.
        if (v.status == 'c') benf1[0] += 1, benf1[1] += count(v.sets.size());
        if (v.status == 'c' || v.status == 'b') benf1[2] += 1, benf1[3] += count(v.sets.size());
    }
    for (const auto& e : em.equations) {
        neqstn += count(e.sets.size());
        // Starting at 1 makes an equation without sets count as one row. The share model with n1 =
        // 4 has 4 rows for E_x and 1 for E_t, so 5 in all. Set numbers start at 1, hence the s -
        // 1.
        std::int32_t rows = 1;
        for (const std::int32_t s : e.sets) rows *= em.sets[static_cast<std::size_t>(s - 1)].size;
        tnumce += rows;
    }

    model_description d;
    statement_file& a = d.axs;
    a.version = axs_version;
    a.benf1 = benf1;
    a.benf2 = {numig, tcsrig, tcsmvc};
    a.numin = 0;
    a.numfm = nfm;
    a.benf5 = {0, 0};
    a.qren = {20, 20, 20, 200, 200, 50, 50, 10, 1};
    a.flags[pgdoeq] = true;
    // These two flags follow the contents of the model: updates exist, or WRITEs exist.
    a.flags[pgdoud] = !em.updates.empty();
    a.flags[pgdowr] = nwr > 0;
    a.flags[skpsmd] = true;
    a.flags[pgdsim] = true;
    a.flags[pcshm] = true;
    a.flags[allexs] = true;
    // A program compiled with flags that a model with equations cannot have.
    if (o.variant == "flag-pcshm") a.flags[pcshm] = false;
    // The variants change single flags after the common values are set, since an earlier change
    // would be overwritten.
    if (o.variant == "flag-ndewk") a.flags[ndewk] = true;
    if (o.variant == "flag-pgdost") a.flags[pgdost] = true;
    if (o.variant == "flag-skpsmd") a.flags[skpsmd] = false;
    a.counts[numcs] = ncs;
    a.counts[numvc] = nvc;
    a.counts[numeq] = neq;
    a.counts[numfl] = nfl;
    a.counts[numst] = nst;
    a.counts[numrd] = nrd;
    a.counts[numwr] = nwr;
    a.counts[program_count::nvcstn] = nvcstn;
    a.counts[program_count::neqstn] = neqstn;
    a.counts[ncsstn] = ncsn;
    a.bpnf3 = {neq, 0, nwr, tnumce, 0};
    // Is 1 only in the complementarity variant. The CPIN and CPCH headers at the end use the same
    // number, so the count and the contents agree.
    const std::int32_t ncp = o.variant == "complementarity" ? 1 : 0;
    a.counts[numcp] = ncp;
    a.inffil = model_source(m, ".inf");
    a.datexs = std::string(m.stamp);

    // The builder keeps a reference to d.axt and appends to it, so headers end up in the order of
    // the calls below.
    table_builder t(d.axt);
    aux_header xxpr;
    xxpr.name = "XXPR";
    xxpr.rows = 2;
    {
        std::string releas, errmes;
        relinf(releas, errmes);
        xxpr.ints = {model_compiler_version, vtruni::value(14)};
    }
    xxpr.long_name = std::string(file_metadata::xxpr_long_name);
    xxpr.library_written = true;
    t.packed(xxpr);
    t.strings("DTXT", 40, {std::string(m.stamp)}, "Date and time the auxiliary files were written");
    t.strings("TSFN", 256, {model_source(m, ".kdl"), ""},
              "Model file and Stored-input file of the model compiler");
    t.strings("90CD", 1, {"y"}, "Auxiliary files for the current style of generated program");
    // The size of a single-precision value, the type in which the data functions hold
    // coefficients.
    t.ints("COPR", 1, {4}, "Bytes of each coefficient value");
    // The declared ranges end to end, each ended by ";"; a coefficient's entry is the position of
    // its first letter, 0 for none.
    std::string range_letters;
    std::vector<std::int32_t> range_at;
    for (const auto& c : em.coefficients) {
        // The position must be taken before the letters are added. If "GT0" is the first range it
        // starts at 1 and takes four letters with its ";", so a second range would start at 5.
        range_at.push_back(c.range.empty() ? 0 : count(range_letters.size()) + 1);
        if (!c.range.empty()) range_letters += c.range + ";";
    }
    t.ints("TPCR", 1, {count(range_letters.size())}, "Number of range restriction letters");
    // the update table
    const std::size_t nud = em.updates.size();
    std::vector<std::string> udtp;
    std::vector<std::int32_t> udlc, udcp, udcv;
    for (std::size_t u = 0; u < nud; ++u) {
        udtp.emplace_back(1, em.updates[u].type);
        udlc.push_back(em.updates[u].coefficient);
        // The start of an update's variables equals the update's own number only because each
        // update has exactly one variable, as UDNC says. With several variables per update this
        // would have to become a running sum.
        udcp.push_back(count(u + 1));
        udcv.push_back(em.updates[u].variable);
    }
    t.ints("PGCN", 1, {count(nud)}, "Number of updates");
    t.strings("UDTP", 1, udtp, "Kind of each update");
    t.ints("UDLC", 1, udlc, "Coefficient updated by each update");
    t.ints("UDNC", 1, std::vector<std::int32_t>(nud, 1), "Variables of each update");
    t.ints("UDCP", 1, udcp, "First of each update's variables");
    t.ints("UDCV", 1, udcv, "Variables of the updates");
    t.ints("NOMF", 1, {0}, "Number of set mappings in the mapping table");
    t.strings("CITS", 1, {"n"}, "Conditional sums converted");
    t.strings("SVFM", 1, {"n"}, "Interpreter stacks needed");
    // The two arguments of A(EQ,EQ) and G(EQ,EX) in the linear model reach this number. It is
    // fixed rather than computed, so a coefficient with three sets would need a larger value.
    t.ints("MXDP", 1, {2}, "Largest number of dimensions of a coefficient");

    // Uses the list from which numig and tcsrig were counted, so the statement headers have as
    // many rows as the counts say.
    statement_headers(t, st);

    // the formula of the POSTSIM part, no loops, no indices
    const std::size_t nf = static_cast<std::size_t>(nfm);
    // With no formula nf is 0, and the header is written with no rows instead of being left out.
    t.repeated("FMHR", 1, nf, "n", "RAS formulas");
    t.ints("FSLM", 1, std::vector<std::int32_t>(nf, 0), "Entries of each formula's left-hand-side mapping record");
    t.ints("FMLM", 1, {}, "Left-hand-side mapping records of the formulas");
    t.repeated("FMIN", 1, nf, "n", "Initial formulas");
    // Coefficient 5 is R, the same number that the formula statement and the stored expression
    // use.
    t.ints("FMLC", 1, em.postsim ? std::vector<std::int32_t>{5} : std::vector<std::int32_t>{},
           "Coefficient on the left of each formula");
    t.repeated("FMTP", 1, nf, "u", "Formula origins");
    t.repeated("FMRA", 1, nf, "n", "Formulas that draw random numbers");
    // its stored expression: (ALL,i,S) R(i) = X1(i) / X2(i)
    if (em.postsim)
        t.strings("FM1", 4,
                  {"OBFM", "OALL", "I1", "S1", "C5", "I1", "O:=", "C1", "I1", "O/", "C2", "I1", "XEAL", "OEFM"},
                  "Stored expression of formula 1");
    t.ints("NMLP", 1, {0}, "Number of LOOP records");
    t.ints("LPIG", 1, {}, "Statement of each LOOP record");
    t.ints("LPIN", 1, {}, "Index of each LOOP");
    t.ints("LPSN", 1, {}, "Set of each LOOP");
    t.ints("LPMI", 1, {}, "Statement at the other end of each LOOP");
    t.strings("LPBE", 1, {}, "Begin or end of each LOOP record");
    t.strings("LPNM", 32, {}, "Name of each LOOP");
    t.ints("LPLV", 1, {}, "Nesting level of each LOOP");
    t.strings("INNM", 12, {}, "Index names");

    // coefficients
    std::vector<std::string> csnm, cslb, csnu, cspi, rdhd, rdln;
    std::vector<std::int32_t> cnin, cstn, rdag;
    std::vector<std::array<std::int32_t, 7>> rdrows;
    for (const auto& c : em.coefficients) {
        csnm.push_back(c.name);
        cslb.push_back(c.label);
        // This flag is set by hand in each model and not derived from em.updates, so a new update
        // needs it on its coefficient too. CSNU and CSIU are both written from this list.
        csnu.emplace_back(c.updated ? "y" : "n");
        cspi.emplace_back(c.postsim ? "y" : "n");
        cnin.push_back(count(c.sets.size()));
        // The set lists are joined end to end and CNIN tells where each one stops. The linear
        // model gives CNIN = 2, 2, 1 and CSTN = 1, 1, 1, 2, 1.
        cstn.insert(cstn.end(), c.sets.begin(), c.sets.end());
        // Lists filled above this line have one entry per coefficient, those filled below one
        // entry per READ. Moving a line across it would change the length of its header.
        if (c.header.empty()) continue;
        // A READ has seven argument slots, and unused ones stay 0: G(EQ,EX) gives {1, 2, 0, 0, 0,
        // 0, 0}.
        std::array<std::int32_t, 7> r{};
        for (std::size_t k = 0; k < c.sets.size() && k < 7; ++k) r[k] = c.sets[k];
        rdrows.push_back(r);
        rdhd.push_back(c.header);
        rdln.push_back(c.label);
    }
    t.strings("CSNM", 12, csnm, "Coefficient names");
    t.ints("CNIN", 1, cnin, "Number of arguments of each coefficient");
    t.ints("CSTN", 1, cstn, "Argument sets of the coefficients");
    t.repeated("CSOW", 1, ncs, "n", "Coefficients not kept in memory");
    t.repeated("CSSM", 1, ncs, "y", "Coefficients counted in memory");
    t.repeated("CSTP", 1, ncs, "r", "Coefficient value kinds");
    t.repeated("CSAS", 1, ncs, "a", "Assignment status of each coefficient");
    t.repeated("CSVT", 1, ncs, "u", "Value, price or quantity class of each coefficient");
    t.ints("CSCL", 1, std::vector<std::int32_t>(ncs, 0), "String length of each coefficient");
    t.strings("CSNU", 1, csnu, "Coefficients needed by updates");
    t.ints("CSMD", 1, std::vector<std::int32_t>(ncs, 0), "Domain set of each set mapping");
    t.ints("CSMC", 1, std::vector<std::int32_t>(ncs, 0), "Codomain set of each set mapping");
    t.strings("CSIU", 1, csnu, "Coefficients with an update formula");
    t.ints("CSDI", 1, std::vector<std::int32_t>(ncs, 0), "Further integer of each coefficient");
    t.strings("CSLB", 80, cslb, "Coefficient labels");
    t.ints("CSRP", 1, range_at, "Range restrictions of each coefficient");
    // CSRT has one row per letter, so the text is split into strings of one character. "GT0;"
    // gives four rows, matching TPCR.
    std::vector<std::string> letters;
    for (const char c : range_letters) letters.emplace_back(1, c);
    t.strings("CSRT", 1, letters, "Range restriction letters");
    t.ints("NUCS", 1, {ncs}, "Coefficients kept on coefficient-value files");
    t.strings("CSPI", 1, cspi, "Post-simulation coefficients");
    t.repeated("CSMT", 2, ncs, "", "Kind of each set mapping");

    // sets
    std::vector<std::string> stnm, stlb, stps;
    std::vector<std::int32_t> szub, elad;
    std::int32_t first = 1;
    for (const auto& s : em.sets) {
        stnm.push_back(s.name);
        stlb.push_back(s.label);
        stps.emplace_back(s.postsim ? "y" : "n");
        szub.push_back(s.size);
        // The elements of all sets share one list, and each set records where its own begin. Sizes
        // 10 and 3 give starts 1 and 11 and leave first at 14. An empty set would have the same
        // start as the set after it.
        elad.push_back(first);
        first += s.size;
    }
    const std::vector<std::int32_t> zeros(static_cast<std::size_t>(nst), 0);
    t.strings("STNM", 12, stnm, "Set names");
    t.ints("SZUB", 1, szub, "Set sizes");
    t.ints("ELAD", 1, elad, "First element of each set among the fixed element names");
    t.strings("STLB", 80, stlb, "Set labels");
    t.repeated("STEH", 4, nst, "", "Header of each set's element names");
    t.ints("STEF", 1, zeros, "File of each set's element names");
    t.repeated("ELST", 1, nst, "f", "Element status of each set");
    t.repeated("STTP", 1, nst, "n", "Intertemporal sets");
    for (std::string_view h : {"STIS", "STIE", "STSI", "STEI"})
        t.ints(h, 1, zeros, "Intertemporal start, end and set operands");
    t.repeated("STTM", 6, nst, "", "Intertemporal element stems");
    t.ints("STZC", 1, zeros, "Coefficient giving each set's size");
    t.repeated("STZS", 1, nst, "f", "How each set's size is known");
    t.strings("STPS", 1, stps, "Post-simulation sets");
    t.ints("NTSE", 1, zeros, "NTermsSetExp");
    t.ints("SXPA", 1, {}, "SetExpArray");
    t.ints("NSSG", 1, zeros, "NumSetSingleton");
    t.strings("SSGA", 12, {}, "SetSingletonArray");
    no_subsets(t);

    // the data file, which the updates change, and the output file of the POSTSIM part
    std::vector<std::string> fltp{"old"}, flln{std::string(mi::input_logical_name)};
    std::vector<std::string> flus{em.updates.empty() ? "n" : "y", "n"};
    if (em.postsim) {
        fltp.emplace_back("new");
        flln.emplace_back(mi::output_logical_name);
        flus.emplace_back("n");
    }
    t.repeated("FLSM", 1, nfl, "y", "Files taking part in the run");
    t.strings("FLTP", 3, fltp, "File qualifiers");
    t.repeated("FLST", 1, nfl, "n", "Files whose actual name the model gives");
    t.repeated("FLFM", 1, nfl, "h", "File forms");
    t.strings("FLLN", 20, flln, "Logical file names");
    t.repeated("FLAN", 40, nfl, "", "Actual file names given by the model");
    t.repeated("FLTO", 3, nfl, "", "Text output order of each file");
    t.repeated("FLSP", 1, nfl, "", "Spreadsheet separator of each file");
    t.strings("FLUS", 1, flus, "Files whose data are updated");

    // reads
    t.ints("RDFN", 1, std::vector<std::int32_t>(nrd, 1), "File of each READ");
    t.ints("RDAG", 7, descriptor_rows(rdrows), "Argument sets of each READ");
    // The length is the number of READs times seven because ints() divides it by the number of
    // columns to find the rows.
    t.ints("RDEI", 7, std::vector<std::int32_t>(static_cast<std::size_t>(nrd) * 7, 0),
           "Sets of the element arguments of each READ");
    t.repeated("RDIN", 1, nrd, "y", "READs of initial data");
    t.strings("RDHD", 4, rdhd, "Header of each READ");
    t.repeated("RDTP", 1, nrd, "c", "Kind of each READ");
    t.strings("RDLN", 70, rdln, "Long name of each READ's header");
    t.repeated("RDIH", 1, nrd, "n", "READs only when the header exists");

    // the WRITEs of the POSTSIM part (to the output file), or none
    const std::size_t nw = static_cast<std::size_t>(nwr);
    std::vector<std::string> wrhd, wrln;
    std::vector<std::int32_t> wrcn;
    std::vector<std::array<std::int32_t, 7>> wrrows;
    for (const auto& w : em.writes) {
        wrhd.push_back(w.header);
        wrln.push_back(w.long_name);
        wrcn.push_back(w.coefficient);
        std::array<std::int32_t, 7> r{};
        // A WRITE takes its argument sets from the coefficient it names, so that number must be a
        // valid position starting at 1.
        const auto& sets = em.coefficients[static_cast<std::size_t>(w.coefficient - 1)].sets;
        for (std::size_t k = 0; k < sets.size() && k < 7; ++k) r[k] = sets[k];
        wrrows.push_back(r);
    }
    // File 2 is the output file, present only when postsim is set, so a model with WRITEs has to
    // set postsim as well.
    t.ints("WRFN", 1, std::vector<std::int32_t>(nw, 2), "File of each WRITE");
    t.strings("WRHD", 4, wrhd, "Header of each WRITE");
    t.repeated("WRVL", 1, nw, "c", "What each WRITE names");
    t.strings("WRLN", 70, wrln, "Long name of each WRITE's header");
    t.strings("WRLB", 80, wrln, "Label of each WRITE");
    t.ints("WRAG", 7, descriptor_rows(wrrows), "Argument sets of each WRITE");
    t.ints("WREI", 7, std::vector<std::int32_t>(nw * 7, 0), "Sets of the element arguments of each WRITE");
    t.ints("WRCN", 1, wrcn, "Coefficient of each WRITE");
    t.repeated("WRTB", 1, nw, "n", "Table kind of each WRITE");
    t.ints("WRTN", 1, std::vector<std::int32_t>(nw, 0), "Items of each table WRITE");
    t.ints("WRCV", 1, {}, "Items of the table WRITEs");
    t.repeated("WRVR", 1, nw, "n", "WRITEs of variables");
    t.repeated("WRTP", 1, nw, "c", "Kind of each WRITE");
    t.repeated("WRMT", 1, nw, "", "Set mapping form of each WRITE");

    // element names
    auto [stel, lstl] = element_name_headers();
    // The sets must be visited in the order used for ELAD, since a set finds its names by position
    // alone. Stems are followed by a number from 1, so the first element of EQ is "e1" with the
    // long name "Equation 1".
    for (const auto& s : em.sets)
        for (std::int32_t e = 1; e <= s.size; ++e) {
            stel.chars += vt::pad(s.stem + std::to_string(e), 12);
            lstl.chars += vt::pad(s.long_stem + std::to_string(e), 40);
        }
    // After the set loop, first is one past the last element, so first - 1 is the number of names.
    // The rows have to be set before the two headers are moved into the table.
    stel.rows = lstl.rows = first - 1;
    t.packed(std::move(stel));
    t.packed(std::move(lstl));
    t.repeated("CSRC", 1, ncs, "n", "Coefficients range-tested at the start");

    // variables, condensed or backsolved
    std::vector<std::string> vcnm, vclb, vctp, vcst, cvtp, bvtp;
    std::vector<std::int32_t> vnin, vstn, ncsv, csmv, vclv, vcbe;
    std::vector<std::string> vclc;
    for (const auto& v : em.variables) {
        vclv.push_back(v.levels);
        // The name is looked up only for a positive number. A variable without a levels
        // coefficient gets an empty name, which keeps VCLC as long as VCLV.
        vclc.push_back(v.levels > 0 ? em.coefficients[static_cast<std::size_t>(v.levels - 1)].name : std::string());
        vcnm.push_back(v.name);
        vclb.push_back(v.label);
        vctp.emplace_back(1, v.type);
        vcst.emplace_back(1, v.status);
        vcbe.push_back(v.backsolve);
        if (v.status == 'c') cvtp.emplace_back(1, v.type);
        // The kind is stored for condensed and backsolved variables together, so this list is as
        // long as benf1[2].
        if (v.status == 'c' || v.status == 'b') bvtp.emplace_back(1, v.type);
        vnin.push_back(count(v.sets.size()));
        vstn.insert(vstn.end(), v.sets.begin(), v.sets.end());
        ncsv.push_back(count(v.coefficients.size()));
        csmv.insert(csmv.end(), v.coefficients.begin(), v.coefficients.end());
    }
    t.strings("VCNM", 15, vcnm, "Variable names");
    t.strings("VCST", 1, vcst, "Status of each variable");
    t.ints("VNIN", 1, vnin, "Number of arguments of each variable");
    t.ints("VSTN", 1, vstn, "Argument sets of the variables");
    t.repeated("VCPG", 1, nvc, "y", "Variables in the program");
    t.strings("VCLB", 80, vclb, "Variable labels");
    t.ints("NCSV", 1, ncsv, "Coefficients of each variable's equations");
    t.ints("CSMV", 1, csmv, "Coefficients of the variables' equations");
    t.ints("VCLV", 1, vclv, "Levels coefficient of each variable");
    t.strings("VCLC", 16, vclc, "Levels coefficient name of each variable");
    t.repeated("VCVT", 1, nvc, "u", "Value, price or quantity class of each variable");
    t.ints("VCBE", 1, vcbe, "Backsolving equation of each variable");
    t.strings("VCTP", 1, vctp, "Kind of each variable");
    t.repeated("VCHO", 1, nvc, "n", "Variables with intertemporal sets");
    t.strings("CVTP", 1, cvtp, "Kind of each condensed variable");
    t.strings("BVTP", 1, bvtp, "Kind of each condensed or backsolved variable");
    // equations
    std::vector<std::string> eqnm, eqlb, eqst;
    std::vector<std::int32_t> enin, estn, ensb;
    for (const auto& e : em.equations) {
        eqnm.push_back(e.name);
        eqlb.push_back(e.label);
        eqst.emplace_back(1, e.status);
        enin.push_back(count(e.sets.size()));
        estn.insert(estn.end(), e.sets.begin(), e.sets.end());
        // The number of terms is taken as the model states it and is not derived from its
        // coefficients, so a change to an equation must also change its terms.
        ensb.push_back(e.terms);
    }
    t.strings("EQNM", 20, eqnm, "Equation names");
    t.strings("EQLB", 80, eqlb, "Equation labels");
    t.strings("EQST", 1, eqst, "Status of each equation");
    t.ints("ENIN", 1, enin, "Number of arguments of each equation");
    t.ints("ESTN", 1, estn, "Argument sets of the equations");
    t.repeated("EQPG", 1, neq, "y", "Equations in the program");
    t.ints("ENSB", 1, ensb, "Terms of each equation");
    t.ints("EOIN", 1, {}, "Occurrences in each equation");
    t.ints("VOIN", 1, {}, "Occurrences of each variable");
    t.ints("VOSI", 1, {}, "Occurrence sets of each variable");
    // Built by hand because ints() finds the rows by dividing by the number of columns, which is 0
    // here when there is no complementarity. The 11 rows are stated in either case.
    aux_header cpin;  // 11 integers for each complementarity: none
    cpin.name = "CPIN";
    cpin.kind = 'i';
    cpin.rows = 11;
    cpin.cols = ncp;
    // the complementarity of the variant: its variable 1 and its equation 1
    if (ncp > 0) cpin.ints = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    cpin.long_name = "Complementarities";
    t.packed(std::move(cpin));
    t.strings("CPCH", 63, ncp > 0 ? std::vector<std::string>{"COMP"} : std::vector<std::string>{},
              "Complementarity names");
    return d;
}

// Makes a matrix A with a dominant diagonal, a full G and positive levels, and then lets a variant
// make A singular. The same options give the same values, since each draw depends only on the seed
// and a counter.
linear_data make_linear_data(const options& o) {
    const std::int32_t n = o.n1, nx = o.n2;
    linear_data d;
    d.n = n;
    d.nx = nx;
    // The factors are widened before they are multiplied, since n * n no longer fits in 32 bits
    // from n = 46341 on.
    d.a.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f);
    d.g.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(nx), 0.0f);
    d.lv.resize(static_cast<std::size_t>(n));
    // Matrices are stored column by column, with i and j counted from 1. With n = 4, entry (2, 3)
    // is at 1 + 2 * 4 = 9.
    auto at = [n](std::int32_t i, std::int32_t j) {
        return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n);
    };
    // Numbers the draws over the whole matrix and also enters the choice of columns. Adding,
    // removing or reordering a draw therefore changes the values that follow it.
    std::uint64_t k = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        // the diagonal dominates the three off-diagonal entries of the row
        d.a[at(i, i)] = 5.0f + unit_value(o.seed, ++k);
        // The diagonal lies in [4, 6) and three entries of at most 1 in magnitude add up to at
        // most 3, so A is nonsingular before a variant changes it. A column chosen twice is
        // overwritten, which leaves the row with fewer entries. The test n > 1 avoids a remainder
        // by zero below.
        for (std::int32_t off = 1; off <= 3 && n > 1; ++off) {
            // Moves 1 to n - 1 places on from column i and wraps round, so the diagonal is not
            // hit. With n = 4 and i = 3, remainders 0, 1 and 2 give columns 4, 1 and 2.
            const std::int32_t j = 1 + static_cast<std::int32_t>((static_cast<std::uint64_t>(i - 1) +
                                                                  mix(o.seed + k + static_cast<std::uint64_t>(off)) %
                                                                      static_cast<std::uint64_t>(n - 1) + 1) %
                                                                 static_cast<std::uint64_t>(n));
            d.a[at(i, j)] = unit_value(o.seed, ++k);
        }
        for (std::int32_t c = 1; c <= nx; ++c)
            d.g[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(n)] =
                unit_value(o.seed, ++k);
        // Levels start just above 1 and grow by 1/64 per equation, so the first is 1.015625. They
        // differ from one another, so a mix-up of two elements shows in the results.
        d.lv[static_cast<std::size_t>(i - 1)] = 1.0f + static_cast<float>(i) / 64.0f;
    }
    if (n >= 2 && o.variant == "singular-numeric") {
        // rows 1 and 2 of A equal: the left-hand side has rank n - 1
        for (std::int32_t j = 1; j <= n; ++j) d.a[at(2, j)] = d.a[at(1, j)];
    }
    if (n >= 3 && o.variant == "singular-rounding") {
        // every entry set, the last column a combination of the first two rounded to single
        // precision: singular but for that rounding
        for (std::int32_t j = 1; j < n; ++j)
            for (std::int32_t i = 1; i <= n; ++i)
                if (d.a[at(i, j)] == 0.0f) d.a[at(i, j)] = unit_value(o.seed + 1, ++k);
        // The last column is computed after the gaps in columns 1 and 2 are filled, and it
        // replaces its old values, including the diagonal entry. From n = 3 on it is distinct from
        // the two columns it combines.
        const float third = 1.0f / 3.0f, share2 = 0.7f;
        for (std::int32_t i = 1; i <= n; ++i) d.a[at(i, n)] = d.a[at(i, 1)] * third + d.a[at(i, 2)] * share2;
    }
    if (n >= 3 && o.variant == "singular-structural") {
        // rows 1 and 2 have their only entry in column 1; column 2 keeps one in row 3
        for (std::int32_t j = 1; j <= n; ++j) d.a[at(1, j)] = d.a[at(2, j)] = 0.0f;
        // Two rows that share a single column cannot both be matched to a column of their own, so
        // no choice of values gives full rank. The values 1 and 2 differ, but the rows are still
        // multiples of each other.
        d.a[at(1, 1)] = 1.0f;
        d.a[at(2, 1)] = 2.0f;
        // Clearing rows 1 and 2 may leave column 2 without an entry. This one keeps it from being
        // empty, so the singularity comes from the pattern of the rows and not from an empty
        // column.
        if (d.a[at(3, 2)] == 0.0f) d.a[at(3, 2)] = 0.5f;
    }
    return d;
}

// Shocks are 1, 2, 3 and so on, one per exogenous variable, so each differs from the rest. With n2
// = 0 the list is empty.
std::vector<float> linear_shocks(const options& o) {
    std::vector<float> v;
    for (std::int32_t k = 1; k <= o.n2; ++k) v.push_back(static_cast<float>(k));
    return v;
}

}  // namespace model_inputs
