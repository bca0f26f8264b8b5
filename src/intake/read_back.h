#pragma once
// The wait for a key after a listing run's closing message, with the run's
// listing to read again: Up and Down move a view of it over rows 1 to 23 a
// row at a time, Page Up and Page Down a view at a time, Home to its first
// row and End back to the closing screen as the run left it; row 25 names
// those keys while the view is away from the end. Any other key ends the
// wait, as WaitKey does, with the closing screen as the run left it.

namespace strata {

class Console;
class ListingHistory;

/// The closing wait over the rows the run kept in history.
void ReadBack(Console& console, ListingHistory& history);

}  // namespace strata
