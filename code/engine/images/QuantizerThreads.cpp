#include "engine/images/QuantizerThreads.h"

// libgomp's entry point, declared here rather than through <omp.h>, which a compiler only offers
// with its own OpenMP runtime (clang's is not the one libimagequant uses).
extern "C" void omp_set_num_threads(int count);

void useOneQuantizerThread() {
    omp_set_num_threads(1);
}
