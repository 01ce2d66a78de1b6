/* Exception tables after the unwind tables rather than between the loader's tables and the
   constant data: nothing reads them unless an exception is thrown, and where lld puts them
   they share pages with data every start-up reads. */
SECTIONS {
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
} INSERT AFTER .eh_frame;
