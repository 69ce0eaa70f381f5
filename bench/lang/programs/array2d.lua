-- Two-dimensional arrays: generations of a cellular automaton on a grid.
local w, h = 80, 80
local a, b = {}, {}
for i = 0, w - 1 do
  a[i], b[i] = {}, {}
  for j = 0, h - 1 do
    a[i][j] = ((i * 7 + j * 13) % 3 == 0) and 1 or 0
    b[i][j] = 0
  end
end
for _ = 0, 199 do
  for i = 1, w - 2 do
    local up, row, down, out = a[i - 1], a[i], a[i + 1], b[i]
    for j = 1, h - 2 do
      local n = up[j - 1] + up[j] + up[j + 1] + row[j - 1] + row[j + 1]
        + down[j - 1] + down[j] + down[j + 1]
      out[j] = (n == 3 or (row[j] == 1 and n == 2)) and 1 or 0
    end
  end
  for i = 1, w - 2 do
    local row, src = a[i], b[i]
    for j = 1, h - 2 do row[j] = src[j] end
  end
end
local alive = 0
for i = 0, w - 1 do for j = 0, h - 1 do alive = alive + a[i][j] end end
print(string.format("%d", alive))
