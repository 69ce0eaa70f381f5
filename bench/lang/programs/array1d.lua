-- One-dimensional arrays: a sieve of primes, run repeatedly.
local n = 30000
local count = 0
local flag = {}
for _ = 0, 119 do
  for i = 0, n - 1 do flag[i] = 1 end
  count = 0
  for i = 2, n - 1 do
    if flag[i] == 1 then
      count = count + 1
      for j = i + i, n - 1, i do flag[j] = 0 end
    end
  end
end
print(string.format("%d", count))
