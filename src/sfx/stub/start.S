# Entry of the self-extractor stub. DOS starts us with CS at the start of
# the load image (the linker script puts the image at offset 0 of its
# segment) and DS = ES = the PSP. We run in the tiny model: one 64 KB
# segment for code, data, work space and stack.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        mov     %ds, %dx                # the PSP, kept for the command line and environment
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        cli
        mov     %ax, %ss
        movl    $__stack_top, %esp      # the high half must be zero: addresses are 16-bit here
        sti
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %dx, psp_segment
        xorl    %ebp, %ebp
        calll   StubMain                # 32-bit call and return, as gcc -m16 code expects
        movb    $0x4c, %ah              # StubMain's result (AL) is the errorlevel
        int     $0x21
