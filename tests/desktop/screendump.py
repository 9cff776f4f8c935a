"""An X screen dump (xwd, ZPixmap, 24 or 32 bits a pixel), read as RGB."""

import struct
from pathlib import Path


class Screenshot:
    def __init__(self, path):
        data = Path(path).read_bytes()
        fields = struct.unpack(">25I", data[:100])
        (header_size, _, pixmap_format, _, self.width, self.height, _, byte_order, _, _, _,
         bits_per_pixel, self.bytes_per_line, _, red, green, blue, _, _, ncolors) = fields[:20]
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise ValueError(f"unexpected screen dump: format {pixmap_format}, {bits_per_pixel} bits a pixel")
        self.step = bits_per_pixel // 8
        self.order = "little" if byte_order == 0 else "big"
        self.masks = [(mask, (mask & -mask).bit_length() - 1) for mask in (red, green, blue)]
        self.pixels = data[header_size + 12 * ncolors:]

    def rgb(self, x, y):
        at = y * self.bytes_per_line + x * self.step
        value = int.from_bytes(self.pixels[at:at + self.step], self.order)
        return tuple((value & mask) >> shift for mask, shift in self.masks)
