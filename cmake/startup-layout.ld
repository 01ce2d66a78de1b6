/* The start-up code lld lays out first, and every call out of the library goes through the
   PLT: both at the front, so they share pages. Exception tables after the unwind tables
   rather than between the loader's tables and the constant data: nothing reads them unless
   an exception is thrown, and where lld puts them they share pages with data every start-up
   reads. */
SECTIONS {
  .init : { KEEP(*(SORT_NONE(.init))) }
  .plt : { *(.plt) *(.iplt) }
} INSERT BEFORE .text;
SECTIONS {
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
} INSERT AFTER .eh_frame;
