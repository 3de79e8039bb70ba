// The header records of the Auxiliary Statement file: layout version, counts, interpreter sizes,
// program flags, the Information file's name and the time stamp.
#include <cstring>

#include "files/close_position.hpp"
#include "headerarray/header_lookup.hpp"
#include "modeltables/aux_files.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Both the trace entry and the stops of kxraxs and check_axs_counts use this name, so a count is
// reported under the same routine whether it is refused as negative or as too large for the table
// file.
constexpr std::string_view routine = "KXRAXS";
// The buffer is allocated as lead plus payload and the read position starts at lead. A record with
// 16 bytes of fields is therefore read as 20 bytes, with its first integer at offset 4.
constexpr std::size_t lead = 4;  // uninterpreted characters that begin every data record
// Serves both as the record size asked for and as the width taken by next_text, so the name field
// uses up its record exactly.
constexpr std::size_t inffil_len = 512;

// One data record: its leading characters are skipped and its fields taken in order.
class axs_record {
  public:
    // Constructing the object performs the read. nbytes counts the fields without the leading
    // characters and must cover all that the caller takes afterwards: four next_int calls need 16.
    // The next_ methods rely on this and make no comparison with the buffer's size.
    axs_record(std::int32_t unit, std::size_t nbytes, std::string& errmes) : buf_(lead + nbytes) {
        std::string msg;
        std::size_t got = 0;
        ios_ = vtio::read_record(unit, buf_.data(), buf_.size(), got, msg);
        // End of file is tested ahead of the general status test, so that a file cut short gets
        // its own message and error id instead of the generic read error.
        if (ios_ == vtio::st_eof)
            termination::error_stop(routine, "E-End of file in the Auxiliary Statement file",
                                    termination::end_in_read_err_id, std::nullopt, unit);
        if (ios_ != 0) {
            errmes = "E-Error reading the Auxiliary Statement file: " + msg;
            // errmes keeps the whole text, while the stop gets at most its first 70 characters. A
            // positive status is passed on unchanged; a negative one is replaced by err_corrupt.
            termination::error_stop(routine, errmes.substr(0, 70), termination::read_err_id,
                                    ios_ > 0 ? ios_ : vtio::err_corrupt, unit);
        }
    }
    // Copies four bytes in the host's byte order, with no swapping. memcpy is used because reading
    // a char buffer through an int32 pointer would break the aliasing rules. The position moves on
    // with each call, so calls must follow the order of the fields in the record.
    std::int32_t next_int() {
        std::int32_t v = 0;
        std::memcpy(&v, buf_.data() + at_, 4);
        at_ += 4;
        return v;
    }
    // A flag occupies a whole 4-byte integer, and any nonzero value counts as true.
    bool next_bool() { return next_int() != 0; }
    // The position advances by the full width n, while the trim shortens the returned text alone;
    // a field that followed would still be found at its proper offset.
    std::string next_text(std::size_t n) {
        std::string s(buf_.data() + at_, n);
        at_ += n;
        return std::string(vt::trim_right(s));
    }

  private:
    std::vector<char> buf_;
    std::size_t at_ = lead;
    int ios_ = 0;
};

// The records that follow are read from wherever posfil leaves the unit, so a section's reads must
// come directly after its call here.
void position_after(std::int32_t unit, std::string_view label, std::string& errmes) {
    std::string tempch(label.size(), ' ');
    posfil(unit, label, tempch, errmes);
}

}  // namespace

// Values go straight into the caller's structure as they are read, but none before the layout
// version has matched. The members filled here still need check_axs_counts, which compares the
// counts with the size of the table file.
void kxraxs(std::int32_t axsun, std::int32_t rqvno, axs_contents& a, std::string& errmes) {
    vt_callinfo::scope trace(routine);

    // 1. the layout version
    std::string tempch(4, ' ');
    bool found = false;
    // A file without this label is an expected case: the result comes back in found and leads to
    // the incompatibility message below.
    psfils(axsun, "XSVN", tempch, found, errmes);
    // Kept apart from vnofl so that an absent version record is not mistaken for a stored version
    // of 0.
    bool have_version = false;
    std::int32_t vnofl = 0;
    if (found) {
        axs_record r(axsun, 4, errmes);
        vnofl = r.next_int();
        have_version = true;
    }
    // 2. a file of another layout
    if (!have_version || vnofl != rqvno) {
        // The test has to come before the other sections, because the record sizes and field
        // orders below are fixed for the layout rqvno. Another layout could put other fields at
        // the same offsets.
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " [RQVNO=", m_str::str_from_int(rqvno),
                               " but version number on AXS/QRS file is ",
                               have_version ? m_str::str_from_int(vnofl) : str("missing"), ".]");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% This AXS/QRS file must have been written by a different version of "
                               "KELDO.\\\\n   It is not compatible with the program you are running.");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n You need to rerun the current version of KELDO first.");
        termination::error_stop(routine, "E-Incompatible Auxiliary files", termination::user_err_id);
        return;
    }

    // 3. BENF: a file that ends inside its five records is cut short, like one that ends in any
    // other section, and stops here rather than with a later section's or file's fault
    position_after(axsun, "BENF", errmes);
    {
        // Each record has a block of its own, and entering it reads the next record of the file.
        // The order of the blocks is therefore the order of the records and cannot be rearranged.
        axs_record r(axsun, 16, errmes);
        a.numcvc = r.next_int();
        a.xcvcsn = r.next_int();
        a.numbvc = r.next_int();
        a.xbvcsn = r.next_int();
    }
    {
        axs_record r(axsun, 12, errmes);
        a.numig = r.next_int();
        a.tcsrig = r.next_int();
        a.tcsmvc = r.next_int();
    }
    {
        axs_record r(axsun, 4, errmes);
        a.numin = r.next_int();
    }
    {
        axs_record r(axsun, 4, errmes);
        a.numfm = r.next_int();
    }
    {
        axs_record r(axsun, 8, errmes);
        a.topeqoccinfo = r.next_int();
        a.topvcoccinfo = r.next_int();
    }

    // 4. QREN
    position_after(axsun, "QREN", errmes);
    {
        // The list gives the order of the values on the file, and 36 is 9 values of 4 bytes.
        // Adding a member means changing the size as well.
        axs_record r(axsun, 36, errmes);
        for (std::int32_t* v : {&a.mxqrrs, &a.mxqris, &a.mxqrlg, &a.mxqrop, &a.mxqrin, &a.mxqrrc, &a.mxqric,
                                &a.mxqrns, &a.mxqrstr})
            *v = r.next_int();
    }

    // 5. BPNF
    position_after(axsun, "BPNF", errmes);
    {
        // Here too the size and the list go together: 17 flags of 4 bytes make 68.
        axs_record r(axsun, 17 * 4, errmes);
        for (bool* f : {&a.pgdods, &a.pgdoeq, &a.pgdoud, &a.skpsmd, &a.pgdsim, &a.pgdost, &a.lowmem, &a.pgdowr,
                        &a.ndewk, &a.extuf, &a.extif, &a.anyinu, &a.ucshm, &a.pcshm, &a.oldtx, &a.pgdoas, &a.allexs})
            *f = r.next_bool();
    }
    {
        axs_record r(axsun, 15 * 4, errmes);
        for (std::int32_t* v : {&a.numcs, &a.numvc, &a.numeq, &a.numfl, &a.numst, &a.numss, &a.numrd, &a.numwr,
                                &a.numds, &a.nvcstn, &a.neqstn, &a.ncsstn, &a.numas, &a.numtr, &a.numcp})
            *v = r.next_int();
    }
    {
        axs_record r(axsun, 5 * 4, errmes);
        for (std::int32_t* v : {&a.neqpg, &a.ndspg, &a.nwrpg, &a.tnumce, &a.neqstp}) *v = r.next_int();
    }
    {
        axs_record r(axsun, inffil_len, errmes);
        a.inffil = r.next_text(inffil_len);
    }
    {
        axs_record r(axsun, stamp_len, errmes);
        a.datexs = r.next_text(stamp_len);
    }

    // Counts that size tables are refused when negative, before anything is sized from them.
    const std::pair<std::string_view, std::int32_t> counts[] = {
        {"NUMCVC", a.numcvc}, {"XCVCSN", a.xcvcsn}, {"NUMBVC", a.numbvc}, {"XBVCSN", a.xbvcsn},
        {"NUMIG", a.numig},   {"TCSRIG", a.tcsrig}, {"TCSMVC", a.tcsmvc}, {"NUMIN", a.numin},
        {"NUMFM", a.numfm},   {"TOPEQOCCINFO", a.topeqoccinfo}, {"TOPVCOCCINFO", a.topvcoccinfo},
        {"NUMCS", a.numcs},   {"NUMVC", a.numvc},   {"NUMEQ", a.numeq},   {"NUMFL", a.numfl},
        {"NUMST", a.numst},   {"NUMSS", a.numss},   {"NUMRD", a.numrd},   {"NUMWR", a.numwr},
        {"NUMDS", a.numds},   {"NVCSTN", a.nvcstn}, {"NEQSTN", a.neqstn}, {"NCSSTN", a.ncsstn},
        {"NUMAS", a.numas},   {"NUMTR", a.numtr},   {"NUMCP", a.numcp}};
    // Zero is accepted, as it stands for an empty table. The first negative value in the order of
    // the list is the one named.
    for (const auto& [cname, value] : counts) {
        if (value >= 0) continue;
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% The Auxiliary Statement file gives ", cname, " as ",
                               m_str::str_from_int(value), ".");
        termination::error_stop(routine, "E-Negative count in the Auxiliary Statement file",
                                termination::user_err_id);
        return;
    }

    // 6. what follows from the counts
    if (a.numcp == 0) a.pgdocp = false;
    // The copies are taken after the checks, so they hold the file's counts and flags even if the
    // originals change later. pgdocp, by contrast, is not on the file: the caller's value stands
    // unless numcp is 0.
    a.numdso = a.numds;
    a.numwro = a.numwr;
    a.numtro = a.numtr;
    a.numaso = a.numas;
    a.numigo = a.numig;
    a.numflo = a.numfl;
    a.naspg = a.numas;
    a.dodso = a.pgdods;
    a.dowro = a.pgdowr;
    a.doaso = a.pgdoas;
}

// Works from a coarse limit: a row takes at least one byte, so a table cannot have more rows than
// the file has bytes. With a file of 5000 bytes a count of 5000 passes and 5001 stops. This
// catches absurd counts before tables are sized; the exact comparison with each header comes when
// the header is read.
void check_table_file_count(std::string_view cname, std::int64_t value, std::int32_t axtun, std::string_view from,
                            std::string_view caller) {
    const std::int64_t bytes = vtio::file_size(axtun);
    if (bytes < 0 || value <= bytes) return;  // not open: the table reader reports that
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% The ", from, " gives ", cname, " as ",
                           std::to_string(value), ", more rows than the Auxiliary Table file of ",
                           std::to_string(bytes), " bytes can hold.");
    termination::error_stop(caller, "E-Unexpected " + std::string(cname), termination::prog_err_id);
}

// Needs a structure already filled by kxraxs and the table file open on axtun, since the
// comparison is skipped for a unit without a size.
void check_axs_counts(const axs_contents& a, std::int32_t axtun) {
    vt_callinfo::scope trace(routine);
    const std::pair<std::string_view, std::int32_t> counts[] = {
        {"NUMIG", a.numig}, {"TCSRIG", a.tcsrig}, {"TCSMVC", a.tcsmvc}, {"NUMIN", a.numin}, {"NUMFM", a.numfm},
        {"NUMCS", a.numcs}, {"NUMVC", a.numvc},   {"NUMEQ", a.numeq},   {"NUMFL", a.numfl}, {"NUMST", a.numst},
        {"NUMSS", a.numss}, {"NUMRD", a.numrd},   {"NUMWR", a.numwr},   {"NUMDS", a.numds}, {"NVCSTN", a.nvcstn},
        {"NEQSTN", a.neqstn}, {"NCSSTN", a.ncsstn}, {"NUMTR", a.numtr}, {"NUMCVC", a.numcvc},
        {"XCVCSN", a.xcvcsn}, {"NUMBVC", a.numbvc}, {"XBVCSN", a.xbvcsn}, {"TOPEQOCCINFO", a.topeqoccinfo},
        {"TOPVCOCCINFO", a.topvcoccinfo}, {"NUMCP", a.numcp}};
    for (const auto& [cname, value] : counts) check_table_file_count(cname, value, axtun, "Auxiliary Statement file", routine);
}
