/*
 * Makes odd 64-bit ELF images in memory, two by patching the headers of a library passed in and
 * one from nothing. The patching functions work on their own copy and return it unchanged when it
 * is too short for the header they need; they do not check the ELF magic. Structures go in and out
 * through memcpy, so the byte buffer needs no alignment.
 */
#include "support/ElfShapes.h"

#include <elf.h>

#include <cstring>

QByteArray WithoutSections(QByteArray library)
{
    if (library.size() < qsizetype(sizeof(Elf64_Ehdr)))
        return library;
    Elf64_Ehdr header;
    std::memcpy(&header, library.constData(), sizeof header);
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = SHN_UNDEF;
    std::memcpy(library.data(), &header, sizeof header);
    return library;
}

QByteArray ProgramHeadersCountedInTheFirstSection(QByteArray library)
{
    Elf64_Ehdr header;
    if (library.size() < qsizetype(sizeof header))
        return library;
    std::memcpy(&header, library.constData(), sizeof header);
    Elf64_Shdr first;
    // A library without a section table has nowhere to hold the count, so it comes back as it was.
    if (header.e_shoff == 0 || header.e_shoff + sizeof first > std::size_t(library.size()))
        return library;
    std::memcpy(&first, library.constData() + header.e_shoff, sizeof first);
    // The real count must be saved here before the next line overwrites it in the header.
    first.sh_info = header.e_phnum;
    header.e_phnum = PN_XNUM;
    std::memcpy(library.data() + header.e_shoff, &first, sizeof first);
    std::memcpy(library.data(), &header, sizeof header);
    return library;
}

QByteArray EndlessDynamicTable(std::size_t entries, std::size_t dynamicSections)
{
    static constexpr char Strings[] = "\0libUserHelper.so\0";
    const std::size_t stringsAt = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
    // Rounds up to the 8 bytes a dynamic entry is aligned to: the strings start at 64 + 2 * 56 =
    // 176 and take 19 bytes, so 195 becomes 200.
    const std::size_t tableAt = (stringsAt + sizeof Strings + 7) / 8 * 8;
    const std::size_t tableSize = entries * sizeof(Elf64_Dyn);
    const std::size_t sectionsAt = tableAt + tableSize;
    // Two more than asked for: the null section at index 0 and the string table at index 1. The
    // total goes into a 16-bit header field, so dynamicSections may be at most 65,533.
    const std::size_t sections = dynamicSections + 2;
    const std::size_t size = sectionsAt + sections * sizeof(Elf64_Shdr);
    QByteArray bytes(qsizetype(size), '\0');
    char* at = bytes.data();

    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_shoff = sectionsAt;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 2;
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = Elf64_Half(sections);
    std::memcpy(at, &header, sizeof header);

    // File offset and address are equal throughout because the loaded segment maps offset 0 to
    // address 0.
    const Elf64_Phdr segments[2] = {
        {.p_type = PT_LOAD, .p_flags = PF_R, .p_offset = 0, .p_vaddr = 0, .p_paddr = 0, .p_filesz = size,
         .p_memsz = size, .p_align = 0x1000},
        {.p_type = PT_DYNAMIC, .p_flags = PF_R, .p_offset = tableAt, .p_vaddr = tableAt, .p_paddr = tableAt,
         .p_filesz = tableSize, .p_memsz = tableSize, .p_align = 8}};
    std::memcpy(at + header.e_phoff, segments, sizeof segments);
    std::memcpy(at + stringsAt, Strings, sizeof Strings);

    for (std::size_t i = 0; i < entries; ++i) {
        // The value 1 is an offset into Strings, just past its leading zero byte, where the
        // library name starts.
        const Elf64_Dyn entry = i == 0 ? Elf64_Dyn{DT_STRTAB, {stringsAt}} : Elf64_Dyn{DT_NEEDED, {1}};
        std::memcpy(at + tableAt + i * sizeof entry, &entry, sizeof entry);
    }
    // Starts at 1 because the zero-filled buffer already holds the null section.
    for (std::size_t i = 1; i < sections; ++i) {
        const Elf64_Shdr section =
            i == 1 ? Elf64_Shdr{.sh_name = 0, .sh_type = SHT_STRTAB, .sh_flags = SHF_ALLOC, .sh_addr = stringsAt,
                                .sh_offset = stringsAt, .sh_size = sizeof Strings, .sh_link = 0, .sh_info = 0,
                                .sh_addralign = 1, .sh_entsize = 0}
                   : Elf64_Shdr{.sh_name = 0, .sh_type = SHT_DYNAMIC, .sh_flags = SHF_ALLOC, .sh_addr = tableAt,
                                .sh_offset = tableAt, .sh_size = tableSize, .sh_link = 1, .sh_info = 0,
                                .sh_addralign = 8, .sh_entsize = sizeof(Elf64_Dyn)};
        std::memcpy(at + sectionsAt + i * sizeof section, &section, sizeof section);
    }
    return bytes;
}
