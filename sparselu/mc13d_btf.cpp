// mc13d and mc13e.
#include "sparselu/mc13d_btf.hpp"

#include <algorithm>

#include "sparselu/lu_view.hpp"

void mc13d(std::int32_t n, const std::int32_t* icn, std::int32_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* ior, std::int32_t* ib, std::int32_t& num, std::int32_t* iw) {
    mc13e(n, icn, licn, ip, lenr, ior, ib, num, iw, iw + n, iw + 2 * std::int64_t(n));
}

void mc13e(std::int32_t n, const std::int32_t* icn_, std::int32_t licn, const std::int32_t* ip_,
           const std::int32_t* lenr_, std::int32_t* arp_, std::int32_t* ib_, std::int32_t& num, std::int32_t* lowl_,
           std::int32_t* numb_, std::int32_t* prev_) {
    using sparselu::view1;
    num = 0;
    if (n < 1) return;
    view1<const std::int32_t> icn(icn_, licn), ip(ip_, n), lenr(lenr_, n);
    view1<std::int32_t> arp(arp_, n), ib(ib_, n), lowl(lowl_, n), numb(numb_, n), prev(prev_, n);
    std::int32_t icnt = 0;
    // A low link of 0 marks a node not reached yet: once reached it holds a position on the
    // stack (1 on) or n + 1, so the scan of a list reads one array an entry. arp holds, until
    // the end, where the scan of each node's list goes on.
    for (std::int32_t j = 1; j <= n; ++j) {
        lowl(j) = 0;
        arp(j) = ip(j);
    }
    const std::int32_t* const col = icn_ - 1;  // positions from 1
    for (std::int32_t isn = 1; isn <= n; ++isn) {
        if (lowl(isn) != 0) continue;
        std::int32_t iv = isn;
        std::int32_t ist = 1;
        lowl(iv) = numb(iv) = 1;
        ib(n) = iv;
        for (std::int64_t dummy = 1; dummy <= 2 * std::int64_t(n) - 1; ++dummy) {
            // The node's low link in a local while its list is scanned: the stores into it
            // would otherwise be made and read again at every entry.
            std::int32_t low = lowl(iv);
            const std::int32_t end = ip(iv) + lenr(iv);
            std::int32_t ii = arp(iv), iw = 0;
            for (; ii < end; ++ii) {
                iw = col[ii];
                const std::int32_t lw = lowl(iw);
                if (lw == 0) break;
                low = std::min(low, lw);
            }
            lowl(iv) = low;
            if (ii < end) {
                arp(iv) = ii + 1;
                prev(iw) = iv;
                iv = iw;
                ++ist;
                lowl(iv) = numb(iv) = ist;
                ib(n + 1 - ist) = iv;
                continue;
            }
            arp(iv) = end;
            if (low >= numb(iv)) {
                // iv is the root of a block: take the stack down to it.
                ++num;
                const std::int32_t lcnt = icnt + 1;
                const std::int32_t stop = n + 1 - numb(iv);
                for (std::int32_t stp = n + 1 - ist; stp <= stop; ++stp) {
                    const std::int32_t iw2 = ib(stp);
                    lowl(iw2) = n + 1;
                    ++icnt;
                    numb(iw2) = icnt;
                }
                ist = n - stop;
                ib(num) = lcnt;
                if (ist == 0) break;
            }
            // Backtrack to the node iv was reached from.
            const std::int32_t child = iv;
            iv = prev(iv);
            lowl(iv) = std::min(lowl(iv), lowl(child));
        }
        if (icnt >= n) break;
    }
    for (std::int32_t i = 1; i <= n; ++i) arp(numb(i)) = i;
}
