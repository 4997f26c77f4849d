// What the program and its runs leave in the temporary folder when they are killed (temporary
// files "trm<hex>.tmp", work folders), or hand to the mail program (work folders): removed by the
// first start after it is a day old. A younger one may belong to a run still going (another
// instance, an e-mail launch beside it) or to a message still being written.
#pragma once

void removeStaleTemporaries();
