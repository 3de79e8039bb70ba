// Building the headers of an Auxiliary Table file, shared by the model kinds of the writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model_inputs.hpp"
#include "runtime/vt_text.hpp"

namespace model_inputs {

class table_builder {
  public:
    explicit table_builder(std::vector<aux_header>& out) : out_(out) {}

    void strings(std::string_view name, std::int32_t len, const std::vector<std::string>& values,
                 std::string_view long_name) {
        aux_header h = start(name, 'c', static_cast<std::int64_t>(values.size()), 1, long_name);
        h.strlen = len;
        h.chars.reserve(values.size() * static_cast<std::size_t>(len));
        for (const std::string& v : values)
            h.chars += vt::pad(v, static_cast<std::size_t>(len)).substr(0, len);
        out_.push_back(std::move(h));
    }
    // n copies of one string.
    void repeated(std::string_view name, std::int32_t len, std::size_t n, std::string_view value,
                  std::string_view long_name) {
        strings(name, len, std::vector<std::string>(n, std::string(value)), long_name);
    }
    void ints(std::string_view name, std::int32_t cols, std::vector<std::int32_t> values,
              std::string_view long_name) {
        aux_header h = start(name, 'i', static_cast<std::int64_t>(values.size()) / cols, cols, long_name);
        h.ints = std::move(values);
        out_.push_back(std::move(h));
    }
    void packed(aux_header h) { out_.push_back(std::move(h)); }

  private:
    static aux_header start(std::string_view name, char kind, std::int64_t rows, std::int32_t cols,
                            std::string_view long_name) {
        aux_header h;
        h.name = std::string(name);
        h.kind = kind;
        h.rows = rows;
        h.cols = cols;
        h.long_name = std::string(long_name);
        return h;
    }
    std::vector<aux_header>& out_;
};

// The argument descriptors of a statement: one row of 7 per statement, column by column.
inline std::vector<std::int32_t> descriptor_rows(const std::vector<std::array<std::int32_t, 7>>& rows) {
    std::vector<std::int32_t> v(rows.size() * 7);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < 7; ++c) v[c * rows.size() + r] = rows[r][c];
    return v;
}

// The subset table of a model without subsets: SSLS, SSBS, SSEF, SSEH, SSPS and SSTP, empty.
inline void no_subsets(table_builder& t) {
    t.ints("SSLS", 1, {}, "Small set of each subset");
    t.ints("SSBS", 1, {}, "Big set of each subset");
    t.ints("SSEF", 1, {}, "File of each subset's elements");
    t.strings("SSEH", 4, {}, "Header of each subset's elements");
    t.strings("SSPS", 1, {}, "Post-simulation subsets");
    t.strings("SSTP", 1, {}, "Kind of each subset");
}

// The headers of the fixed element names (STEL, 12 characters) and their long names (LSTL, 40),
// still without the names.
inline std::pair<aux_header, aux_header> element_name_headers() {
    std::pair<aux_header, aux_header> h;
    auto& [stel, lstl] = h;
    stel.name = "STEL";
    stel.kind = 'c';
    stel.strlen = 12;
    stel.long_name = "Fixed element names";
    lstl.name = "LSTL";
    lstl.kind = 'c';
    lstl.strlen = 40;
    lstl.long_name = "Fixed long element names";
    return h;
}

// One statement of a model: its kind, row in its kind's table, line in the model file and the
// coefficients it needs.
struct statement {
    std::string_view kind;
    std::int32_t row;
    std::int32_t line;
    std::vector<std::int32_t> coefficients;
    bool postsim = false;  // a statement of the POSTSIM part
};

// The statement table: IGTP, IGLN, IGCN, NCSR, CSRI, IGPS and IGTN.
inline void statement_headers(table_builder& t, const std::vector<statement>& st) {
    std::vector<std::string> igtp, igps;
    std::vector<std::int32_t> igln, igcn, ncsr, csri, igtn;
    for (const statement& s : st) {
        igtp.emplace_back(s.kind);
        igln.push_back(s.line);
        igcn.push_back(1);
        ncsr.push_back(static_cast<std::int32_t>(s.coefficients.size()));
        csri.insert(csri.end(), s.coefficients.begin(), s.coefficients.end());
        igps.emplace_back(s.postsim ? "y" : "n");
        igtn.push_back(s.row);
    }
    t.strings("IGTP", 2, igtp, "Statement kinds");
    t.ints("IGLN", 1, igln, "Statement lines in the model file");
    t.ints("IGCN", 1, igcn, "Statement columns in the model file");
    t.ints("NCSR", 1, ncsr, "Coefficients needed by each statement");
    t.ints("CSRI", 1, csri, "Coefficients needed, statement after statement");
    t.strings("IGPS", 1, igps, "Post-simulation statements");
    t.ints("IGTN", 1, igtn, "Row of each statement in its kind's table");
}

}  // namespace model_inputs
