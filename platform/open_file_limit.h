// How many threads of a run the descriptors left to the process allow.
#pragma once

namespace zarvinek {

/// The number of jobs, at most `jobs` and at least 1, that fit in the
/// descriptors this process may still open (`ulimit -n` less those open
/// now): each worker holds up to two files open at once (a document and
/// the target it tests), and the walk keeps room for its own two and for
/// the files that the run writes. So a small limit gives fewer workers, or
/// the walk alone, instead of files that fail to open for want of a
/// descriptor.
unsigned JobsWithinOpenFileLimit(unsigned jobs);

/// The number of connections to servers, at most `connections` and at
/// least 1, that fit in the descriptors this process may still open (each
/// takes a few while its name is resolved), beside the few that the checker
/// of external links keeps for itself. Throws `TooManyOpenFiles` when not
/// even one fits: a link would otherwise get a verdict from a socket that
/// could not be opened.
int ConnectionsWithinOpenFileLimit(int connections);

}  // namespace zarvinek
