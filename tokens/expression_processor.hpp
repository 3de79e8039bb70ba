// The stack expression processor: walks the token records of one stored statement, checks that it
// is well formed and rebuilds it on the value-element stack as one value, applying every operator
// in precedence order through the operator handlers. It computes no numbers: a value is the text
// of a sub-expression held as token records. In the model programs it runs only to locate the
// sub-expression in which an arithmetic error arose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tokens/token_context.hpp"

// What one run of the processor is asked to do and what it reports.
struct kdrwov2_args {
    std::string_view caller = "kxqr";   // "keldo" or "kxqr"
    std::int32_t igno = 0;              // instruction group (igpostsim is read when above 0)
    std::string_view igtype = "fm";     // eq, fm, ud, bs, sm
    std::int32_t rdunit = 0;            // 0: the records lie in vesk
    bool checkargsareasexpected = false;
    std::string_view checkfixaction = "check";
    std::int32_t rdst = 1;
    std::int32_t rdend = 0;
    std::int32_t nvar = 1;
    std::string vkeep;                  // one keep character per variable: k or o
    bool dzfat = false;
    bool isdvbz = false;                // out
    std::int32_t veskip = 0;
    std::int32_t anxst = 0;             // out
    std::int32_t anxend = 0;            // out
    std::int32_t inskip = 0;
    std::int32_t nquant = 0;            // out
    bool useintvt = false;
    bool findaritherrorexp = false;
    std::string_view aritherrortype = " ";  // clogn divz log10 loge logn power sqrt
    std::int32_t errordivno = 0, errorpowerno = 0, errorlog10no = 0, errorlogeno = 0, errorsqrtno = 0,
                 errorlognormalno = 0, errorcumlognormalno = 0;
    bool errorfound = false;            // out
    std::int32_t errorexpend = 0;       // out
    std::int32_t lenerrorexp1 = 0;      // out
    std::int32_t lenerrorexp2 = 0;      // out
};

// Processes one statement against the tables tb. Where a stop returns, the processor returns at
// once with the message in errmes and the stacks as they stand.
void kdrwov2(kdrwov2_args& a, const statement_tables& tb, std::string& errmes);

// The model compiler's check of one statement of instruction group igno (records rdst..rdend,
// from vesk when rdunit is 0): the processor with caller "keldo", the group's kind, the argument
// checks and action "check", over the tables of kdkxcom1; its results are dropped.
void kdrwovc(std::int32_t igno, std::int32_t rdunit, std::int32_t rdst, std::int32_t rdend, std::int32_t veskip,
             std::int32_t inskip, std::string& errmes);

// The operator handlers (the operator or begin marker to apply is on top of opsk).
void kdrwob(std::string_view op, bool dzfat, bool& isdvbz, bool useintvt, std::string& errmes);
void kdrwou(std::string_view op, bool useintvt, std::string& errmes);
void kdrwoe(std::string_view topop, std::string_view tkop, std::int32_t oeunit, std::int32_t stpos,
            std::int32_t nxtpos, std::int32_t& anxst, bool useintvt, std::string& errmes);
void kdrwof(std::int32_t& state, std::string_view tktp, std::string_view tkop, std::string_view chr,
            std::int32_t lchar, bool useintvt, std::string& errmes);
