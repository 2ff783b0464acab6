/* The self-extractor stub as a DOS MZ program: a 32-byte header of our
 * own, then a flat image linked at offset 0 of one 64 KB segment. The
 * header asks DOS for the rest of that segment (work space and stack);
 * the ZIP appended to the file is not part of the load image. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0x1000;

SECTIONS
{
  /* The header's address is never used; it only has to differ from the image's. */
  .header 0x20000 : AT(0)
  {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__file_size % 512)               /* bytes in the last 512-byte page (0 = full) */
    SHORT((__file_size + 511) / 512)       /* pages in the load module, header included */
    SHORT(0)                               /* relocations: none, we never use segment constants */
    SHORT(4)                               /* header size in paragraphs */
    SHORT(__extra_paragraphs)              /* minimum memory beyond the image */
    SHORT(__extra_paragraphs)              /* maximum: no more, DOS keeps the rest */
    SHORT(0)                               /* SS, relative to the image */
    SHORT(0xFFFE)                          /* SP */
    SHORT(0)                               /* checksum, unused */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS, relative to the image */
    SHORT(0x1C)                            /* where the (empty) relocation table would be */
    SHORT(0)                               /* overlay number */
    LONG(0) LONG(0) LONG(0) LONG(0) LONG(0) LONG(0) LONG(0) LONG(0)
    LONG(0)                                /* 0x3C: no newer header follows */
  }

  .image 0 : AT(64)
  {
    *(.text.start)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(16);
  }
  __image_size = SIZEOF(.image);
  __file_size = 64 + __image_size;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  __stack_top = 0xFFFC;
  __extra_paragraphs = (0x10000 - __image_size) / 16;
  ASSERT(__bss_end + STACK_SIZE <= __stack_top, "the stub does not fit in 64 KB")
  /* A program of a one-member ZIP is then still a small download. */
  ASSERT(__file_size <= 16384, "the stub's file is over 16 KB")

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.debug*) }
}
