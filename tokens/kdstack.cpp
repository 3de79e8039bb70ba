// The allocate-or-grow routines of the expression stacks and the function stacks.
#include "tokens/kdstack.hpp"

#include <limits>

// Sizes and clears the parallel-column stacks used in expression processing. The routines in both
// namespaces differ only in the name, capacity variable and columns they hand to allocate_group,
// which checks the action and passes the work to vt_tables::keep_allocate. Columns listed together
// share one capacity, so an index within it applies to each of them. The two reset functions drop
// the columns and zero the shared capacities and counters, after which a stack has to be allocated
// again before use. stack_size stands apart: it narrows a 64-bit request to 32 bits, capping it at
// the largest int32, so 3000000000 becomes 2147483647.
std::int32_t stack_size(std::int64_t wanted) {
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(wanted > most ? most : wanted);
}

namespace {

// The one contract of every group: "p" afresh at desval; "d" at desval (minval when that fails),
// entries 1..old capacity kept.
void allocate_group(const char* name, std::string_view action, std::int32_t desval, std::int32_t minval,
                    std::int32_t& cap, vt_tables::columns group, std::string& errmes) {
    // The action is tested before anything is touched, so on an unknown one the capacity and
    // columns stay as they were; name tells stop_action which routine was called.
    if (!vt_tables::action_is(action, "p") && !vt_tables::action_is(action, "d")) {
        vt_tables::stop_action(name);
        return;
    }
    // cap goes by reference because it is the group's own global capacity. The options are the
    // same for every group: no size test, and a second attempt, which is where minval comes in.
    vt_tables::keep_allocate(name, action, desval, minval, cap, group, {.size_test = false, .second_attempt = true},
                             errmes);
}

}  // namespace

namespace kdstack {

void kdavtk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAVTK", action, desval, minval, mmvtsk, {&vtsk, &velsk, &nsvesk, &ecsk, &eisk}, errmes);
}
void kdavek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAVEK", action, desval, minval, mmvesk, {&vesk}, errmes);
}
void kdaoek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAOEK", action, desval, minval, mmoesk, {&oesk}, errmes);
}
void kdaopk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    // A column that is indexed together with opsk must be in this list, or it would keep its old
    // length when the others grow.
    allocate_group("KDAOPK", action, desval, minval, mmopsk, {&opsk, &opbrsk, &lpopsk, &rpopsk, &oelsk}, errmes);
}
void kdamok(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAMOK", action, desval, minval, mmmosk, {&mosk}, errmes);
}
void kdaink(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAINK", action, desval, minval, mminsk, {&stnisk, &innisk, &xxused, &inisk, &stisk}, errmes);
}
void kdanck(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDANCK", action, desval, minval, mmncsk, {&ncsk}, errmes);
}
void kdavnk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAVNK", action, desval, minval, mmvnsk, {&vnsk}, errmes);
}
void kdalbk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDALBK", action, desval, minval, mmlbsk, {&xlbsk, &xlbsklgno}, errmes);
}
void kdaxvk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAXVK", action, desval, minval, mxvesk, {&xvesk}, errmes);
}

void reset() {
    // The pointers to the common base let columns of different element types be reset in one loop.
    // A column added to an allocation list above must be added here too; slsk is reset here
    // although no routine above allocates it.
    for (vt_tables::column_base* c : std::initializer_list<vt_tables::column_base*>{
             &vtsk, &velsk, &nsvesk, &ecsk, &eisk, &vesk, &oesk, &opsk, &opbrsk, &lpopsk, &rpopsk, &oelsk, &mosk,
             &stnisk, &innisk, &xxused, &inisk, &stisk, &ncsk, &vnsk, &xlbsk, &xlbsklgno, &xvesk, &slsk})
        c->reset();
    mmvtsk = tpvtsk = mmvesk = tpvesk = mmoesk = tpoesk = mmopsk = tpopsk = mmmosk = tpmosk = 0;
    mminsk = tpinsk = mmncsk = tpncsk = mmvnsk = tpvnsk = mmlbsk = tplbsk = mxvesk = tpxves = 0;
    mmslsk = tpslsk = topexpopstack = 0;
    // The one value whose starting state is not zero.
    divisionecskchar = 's';
}

}  // namespace kdstack

namespace kdqrim {

void kdafsk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAFSK", action, desval, minval, mmfsk, {&fnsk, &fnnask}, errmes);
}
void kdafskkdrwof(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    // These columns have their own capacity, mmfskkdrwof, so growing them leaves the kdafsk stack
    // untouched, and the reverse.
    allocate_group("KDAFSKKDRWOF", action, desval, minval, mmfskkdrwof, {&fnskkdrwof, &fnnaskkdrwof, &fnvtskkdrwof},
                   errmes);
}
void kdafxk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    // fnvtsk is sized by mmfxsk, not by the mmfsk of fnsk and fnnask, so an index valid in one
    // group need not be valid in the other.
    allocate_group("KDAFXK", action, desval, minval, mmfxsk, {&fnvtsk, &fnrssk, &fnlnsk}, errmes);
}
void kdagsk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAGSK", action, desval, minval, mmqrsk, {&qrvtsk, &qrrssk, &qrlnsk}, errmes);
}
void kdagic(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAGIC", action, desval, minval, mmqric, {&qric}, errmes);
}
void kdagrc(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAGRC", action, desval, minval, mmqrrc, {&qrrc}, errmes);
}
void kdagin(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAGIN", action, desval, minval, mmqrin, {&qrint}, errmes);
}
void kdagop(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate_group("KDAGOP", action, desval, minval, mmqrop, {&qrop}, errmes);
}

void reset() {
    for (vt_tables::column_base* c : std::initializer_list<vt_tables::column_base*>{
             &fnsk, &fnnask, &fnskkdrwof, &fnnaskkdrwof, &fnvtskkdrwof, &fnvtsk, &fnrssk, &fnlnsk, &qrvtsk, &qrrssk,
             &qrlnsk, &qric, &qrrc, &qrint, &qrop})
        c->reset();
    mmfsk = tpfsk = mmfskkdrwof = tpfskkdrwof = mmfxsk = tpfxsk = mmqrsk = tpqrsk = 0;
    mmqric = qrnic = mmqrrc = qrnrc = mmqrin = qrnint = mmqrop = qrnop = 0;
    // None of these is a capacity passed to the routines above, so only this line clears them
    // here.
    mxqrop = mxqrin = mxqrrc = mxqric = mxqrns = mxqrrs = mxqrlg = mxqris = qrstrno = copn = cint = 0;
    doingcheck = doingcode = doingcondense = false;
}

}  // namespace kdqrim
