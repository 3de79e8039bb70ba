// The one routine that puts every block of the library back to its start state.
#include "runtime/block_resets.hpp"

#include "closure/arg_lists.hpp"
#include "closure/component_numbers.hpp"
#include "closure/end_of_run.hpp"
#include "closure/kxanalpolclosure.hpp"
#include "closure/kxclospluszeros.hpp"
#include "closure/run_state.hpp"
#include "closure/sh0x.hpp"
#include "cmdfile/file_settings.hpp"
#include "cmdfile/kx48or.hpp"
#include "cmdfile/kxchel.hpp"
#include "cmdfile/kxmkow.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/newtl.hpp"
#include "cmdfile/newton_steps.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/verbal_description.hpp"
#include "cmdfile/vtcm.hpp"
#include "datastatements/display_pages.hpp"
#include "datastatements/loop_statements.hpp"
#include "extrastatements/extra_driver.hpp"
#include "extrastatements/kdsdec.hpp"
#include "extrastatements/rwd_parser.hpp"
#include "files/basic_options.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/older_lu_solve.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/scratch_coefficients.hpp"
#include "memory/sim_stores.hpp"
#include "memory/string_stores.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "modeltables/program_callbacks.hpp"
#include "modeltables/table.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/run_ended.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vt_work_arrays.hpp"
#include "simulation/levels_results.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/set_store.hpp"
#include "sets/ss_info.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/mc29_scaling.hpp"
#include "tokens/aritherror.hpp"
#include "tokens/cpu_per_action.hpp"
#include "tokens/expr_common.hpp"
#include "tokens/kdstack.hpp"

namespace block_resets {

// Puts module state back by calling one reset after another, passing nothing between them and
// looking at no result. It belongs between runs: called during one, it would take away state that
// other routines still rely on, such as the servant's role and the set tables. Blocks that
// describe each other, for example a table and its count, go back in the same pass, so a block
// left out could disagree with those that were reset.
void reset_all() {
    // One line a block (or a group of blocks with one reset); BlockResets in
    // tests/runtime/test_block_resets.cpp names a block that is missing here.
    vtbas1_variables::reset();
    vtrun::reset();
    termination::reset();
    termination_types::reset();
    read_write_error_handler::reset();
    oseq::reset();
    vtcvnm::reset();
    basic_options::reset();
    kxdebg::reset();
    vtcm::reset();
    // Holds the maxresidrat values that kxwslo writes to a servant's output file; left alone, a
    // later run could report the earlier run's ratios.
    kxbas1::reset();
    kxchel::reset();
    kxrcw1::reset();
    kxrcw2::reset();
    kxstmnz::reset();
    newtl::reset();
    newtr::reset();
    newtrptlog::reset();
    kx48or::reset();
    kxmkow::reset();
    kxsim_vt::reset();
    kxanalpolclosure::reset();
    kxclospluszeros::reset();
    kxrun1::reset();
    // This function is called reset_road, so a search for "::reset()" does not find it.
    model_program::simulation::reset_road();
    model_program::levels::reset();
    dolevl::reset();
    delnewtl::reset();
    kxsubt1::reset();
    kxsimpass::reset();
    kxmemwf::reset();
    m_ma50flo::reset();
    kxincf::reset();
    // Holds set and subset tables that kxrssl fills. That routine checks their sizes before it
    // reads, so they have to be set up again after this call.
    kdkxcom1::reset();
    // tpstel is set by kxrssl to the number of element names it reads into qrinc3's stel, so this
    // block and the next belong together.
    qrinc1::reset();
    qrinc3::reset();
    // kxrjsl and kxwslo work out positions in cumcol and mstsol from the dimensions kept with
    // them, so sizes and arrays must go back together.
    qrinc5::reset();
    kxun1::reset();
    kxlg1::reset();
    run_file_guard::reset();
    axs_splitting::reset();
    vtmanref::reset();
    accuracy_summaries::reset();
    aritherror::reset();
    clas_state::reset();
    clcmp_state::reset();
    closure_state::reset();
    coefficient_memory::reset();
    cpu_per_action::reset();
    e2wk::reset();
    kdieos::reset();
    kdpflags::reset();
    kdqrim::reset();
    kdsdec::reset();
    kdsrwd1::reset();
    kdstack::reset();
    kdunits::reset();
    kxaal1::reset();
    kxaal2::reset();
    kxdspi::reset();
    kxdspl::reset();
    kxma48b1::reset();
    kxmnz::reset();
    kxpeac_indices::reset();
    kxslc1::reset();
    kxslc2::reset();
    ma28f::reset();
    ma28g::reset();
    ma28h::reset();
    ma30h::reset();
    mapping_methods::reset();
    mc19b::reset();
    // Holds the master and servant roles and the servant's file names. A stale isslave would make
    // claim_root_work_files return without claiming anything, and would let kxslst run where it
    // should refuse.
    mslave::reset();
    niouf::reset();
    nssbfi::reset();
    program_callbacks::reset();
    psimmod1::reset();
    psimmod2::reset();
    qrcomp::reset();
    // The qrinc blocks are not listed together: 1, 3 and 5 are further up, while 1b, 4, 6 and 8
    // are here. Search the whole list before adding one.
    qrinc1b::reset();
    qrinc4::reset();
    // Holds the subset maps, into which the starts in ssmpst point. Resetting one without the
    // other would leave starts for maps that are gone.
    qrinc6::reset();
    qrinc8::reset();
    qrl1::reset();
    scratch_coefficients::reset();
    simres0::reset();
    ss_info::reset();
    table::reset();
    verbal_description::reset();
    vtcda_saved::reset();
    vtdup1::reset();
    kxpf1::reset();
    kxsin1::reset();
    znwens::reset();
    znnz2::reset();
    nwnz::reset();
    kxnzbg::reset();
    sh0x::reset();
    newtc::reset();
    newti::reset();
    kdrw::reset();
    // This call and the next are free functions outside any block's namespace, each standing for a
    // group of variables.
    reset_work_arrays();
    reset_loop_copies();
}

}  // namespace block_resets
