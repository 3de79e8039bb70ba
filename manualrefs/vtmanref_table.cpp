// The built-in table of manual topics: identifier, section number and title of each topic,
// in the order of the manual.
#include <array>
#include <cstdint>
#include <string_view>

#include "manualrefs/vtmanref.hpp"
#include "runtime/vt_text.hpp"

namespace {

struct topic_row {
    std::string_view id;
    std::string_view secno;
    std::string_view title;
};

constexpr std::int32_t creation_date = 20180927;

// Rows in section order. Only the topics the programs refer to, plus the first and last
// topic of the manual, are carried.
constexpr std::array<topic_row, 47> rows{{
    {"vtd1.1", "1", "Introduction"},
    {"vtd1.2.8.1", "3.8.1", "Specifying a simulation via a Vortane command file"},
    {"vtd1.2.13.2", "3.12.2", "Johansen solutions"},
    {"vtd2.3.1", "10.1", "SET"},
    {"vtd2.3.9.1", "10.9.1", "FORMULA &amp; EQUATION"},
    {"vtd2.4.2.1", "11.2.1", "Names"},
    {"vtd2.4.2.4", "11.2.5", "Index expressions with elements from run-time sets"},
    {"vtd2.4.6.9", "11.7.10", "Reading set elements from a file"},
    {"vtd2.4.6.10", "11.7.11", "Creating element names for set products"},
    {"vtd2.7.2.1", "16.2.1", "Set size and set elements - fixed or determined at run time"},
    {"vtd2.7.4", "16.4", "Enhancements to semantics for intertemporal models"},
    {"vtd3.2", "20", "Command (CMF) files"},
    {"vtd3.2.7", "20.7", "General points about command file statements"},
    {"cmfparm", "20.9", "Replaceable parameters in CMF files"},
    {"vtd3.4.4", "22.4", "Checking set and element information when reading data"},
    {"vtd3.6.1", "25.1", "Possible actions in QUORIN and KELDO-generated programs"},
    {"vtd3.7.2.3", "26.2.3", "Extrapolation accuracy files"},
    {"vtd3.7.2.4", "26.2.6", "Command file statements affecting extrapolation accuracy reports"},
    {"vtd3.7.3", "26.3", "Splitting a simulation into several subintervals"},
    {"vtd3.7.5", "26.5", "Newton's method for levels models"},
    {"vtd3.7.7.1", "26.7.1", "Saving solutions or updated data after each multi-step calculation"},
    {"vtd3.12.1", "30.1", "How Vortane programs solve linear equations"},
    {"vtd9.7.6", "30.1.4", "Accuracy warnings from iterative refinement"},
    {"vtd3.12.2", "30.2", "Gragg's method and the midpoint method"},
    {"vtd3.12.3", "30.3", "Reusing pivots"},
    {"vtd3.12.5", "30.4", "Ignoring/keeping zero coefficients"},
    {"vtd3.12.6.1", "30.6.1", "Warnings about equations not being satisfied very accurately"},
    {"vtd3.12.6.2", "30.6.2", "Warnings about variation between passes in endogenous results"},
    {"vtd3.13.3", "32.3", "MMNZ: Allocating memory for the LU decomposition"},
    {"vtd3.14", "33", "Options for QUORIN and KELDO-generated programs"},
    {"vtd3.14.2", "33.2", "Options affecting extrapolation accuracy summaries and files"},
    {"vtd3.14.4", "33.4", "Options affecting the actions carried out"},
    {"vtd3.15.1", "34.1", "Simulation fails because of a singular LHS matrix"},
    {"vtd3.15.2", "34.2", "Structurally singular matrices"},
    {"vtd9.7.4", "34.3", "Reporting arithmetic errors"},
    {"vtd3.18", "35", "Summary of command file statements"},
    {"vtd4.6", "38", "Syntax of Vortane text data files"},
    {"vtd1.5.3", "49.3", "Interactive and batch operation, stored-input and log files"},
    {"vtd1.5.3.3", "49.3.3", "Terminal output and log files"},
    {"vtd1.5.4", "49.4", "Other program options"},
    {"vtd9.4.1.1", "50.3.4", "Other size limits"},
    {"vtd9.4.1.2", "50.3.5", "Limits for QUORIN"},
    {"vtd3.16.5.6", "52.5.6", "Omitting the accurate run"},
    {"vtd5.5.2.1", "62.2.3.1", "Compressions if using new MA48A routine"},
    {"vtd5.5.2.2", "62.2.3.2", "Reallocations if using the new MA48 routines"},
    {"vtd6.7.7", "76.3", "Compiler options \x96 Technical information"},
    {"docend", "85", "End of document"},
}};

// Writes column `field` of every row into fields of `width` characters, rows 1..n of `out`.
template <typename Field>
void fill_column(vt::array1<std::string>& out, std::int32_t n, std::size_t width, Field field) {
    const std::int32_t count = static_cast<std::int32_t>(rows.size());
    for (std::int32_t i = 1; i <= count && i <= n && i <= out.size(); ++i)
        out(i) = vt::pad(field(rows[static_cast<std::size_t>(i - 1)]), width);
}

}  // namespace

void getnhelpid(std::int32_t& n) { n = static_cast<std::int32_t>(rows.size()); }

void gethelpdate(std::int32_t& d) { d = creation_date; }

void setmanref_id(vt::array1<std::string>& ids, std::int32_t n) {
    fill_column(ids, n, 20, [](const topic_row& r) { return r.id; });
}

void setmanref_sectionno(vt::array1<std::string>& secnos, std::int32_t n) {
    fill_column(secnos, n, 12, [](const topic_row& r) { return r.secno; });
}

void setmanref_text(vt::array1<std::string>& titles, std::int32_t n) {
    fill_column(titles, n, 70, [](const topic_row& r) { return r.title; });
}
