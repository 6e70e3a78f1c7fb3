// The platform side of the save-format tests: the runtime's own binary formatter and DES, driven from the
// command line.
//
//   plain-write OUT        reads a dictionary (lines, see below) from stdin and serialises it to OUT
//   plain-read IN          deserialises IN and prints the dictionary
//   save-write OUT KEYTABLE IVTABLE IDENTIFIER   like plain-write, through the save file's DES encryptor
//   save-read IN KEYTABLE IVTABLE IDENTIFIER     like plain-read, through the DES decryptor
//   bench COUNT ROUNDS FOLDER KEYTABLE IVTABLE IDENTIFIER
//                          times saving and loading a dictionary of COUNT mixed values, prints medians
//
// A dictionary line is "<type> <hex key> <value>": i (decimal int), b (0 or 1), f (8 hex digits of the
// float's bits), d (16 hex digits of the double's bits), s (hex of the UTF-8 text, "-" when empty).
// Tables and keys are hex.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Security.Cryptography;
using System.Text;

static class SaveInterop {
  static byte[] FromHex(string hex) {
    if (hex == "-") return new byte[0];
    var bytes = new byte[hex.Length / 2];
    for (int i = 0; i < bytes.Length; i++) bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
    return bytes;
  }

  static string ToHex(byte[] bytes) {
    if (bytes.Length == 0) return "-";
    var sb = new StringBuilder();
    foreach (byte b in bytes) sb.Append(b.ToString("x2"));
    return sb.ToString();
  }

  static string Text(string hex) {
    // A fresh string object for every non-empty text, as a loaded save has.
    string s = Encoding.UTF8.GetString(FromHex(hex));
    return s.Length == 0 ? "" : new string(s.ToCharArray());
  }

  static Dictionary<string, object> ReadLines(TextReader input) {
    var data = new Dictionary<string, object>();
    string line;
    while ((line = input.ReadLine()) != null) {
      if (line.Length == 0) continue;
      string[] p = line.Split(' ');
      string key = Text(p[1]);
      object value;
      switch (p[0]) {
        case "i": value = int.Parse(p[2]); break;
        case "b": value = p[2] == "1"; break;
        case "f": value = BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToUInt32(p[2], 16)), 0); break;
        case "d": value = BitConverter.Int64BitsToDouble(Convert.ToInt64(p[2], 16)); break;
        case "s": value = Text(p[2]); break;
        default: throw new FormatException("unknown type " + p[0]);
      }
      data.Add(key, value);
    }
    return data;
  }

  static void WriteLines(Dictionary<string, object> data, TextWriter output) {
    foreach (var pair in data) {
      string key = ToHex(Encoding.UTF8.GetBytes(pair.Key));
      object v = pair.Value;
      if (v is int) output.WriteLine("i " + key + " " + (int)v);
      else if (v is bool) output.WriteLine("b " + key + " " + ((bool)v ? "1" : "0"));
      else if (v is float)
        output.WriteLine("f " + key + " " + BitConverter.ToUInt32(BitConverter.GetBytes((float)v), 0).ToString("x8"));
      else if (v is double)
        output.WriteLine("d " + key + " " + BitConverter.DoubleToInt64Bits((double)v).ToString("x16"));
      else if (v is string) output.WriteLine("s " + key + " " + ToHex(Encoding.UTF8.GetBytes((string)v)));
      else throw new InvalidCastException("unexpected value type " + v.GetType());
    }
  }

  // The save file's key material: the tables with the identifier's first ASCII byte in key[2] and iv[5].
  static DESCryptoServiceProvider Cipher(string keyTable, string ivTable, string identifier, out byte[] key,
                                         out byte[] iv) {
    key = FromHex(keyTable);
    iv = FromHex(ivTable);
    byte b = Encoding.ASCII.GetBytes(identifier)[0];
    key[2] = b;
    iv[5] = b;
    return new DESCryptoServiceProvider();
  }

  static void SaveTo(string path, Dictionary<string, object> data, DESCryptoServiceProvider des, byte[] key,
                     byte[] iv) {
    using (var file = File.Create(path))
    using (var crypto = new CryptoStream(file, des.CreateEncryptor(key, iv), CryptoStreamMode.Write)) {
      new BinaryFormatter().Serialize(crypto, data);
    }
  }

  static Dictionary<string, object> LoadFrom(string path, DESCryptoServiceProvider des, byte[] key, byte[] iv) {
    using (var file = File.OpenRead(path))
    using (var crypto = new CryptoStream(file, des.CreateDecryptor(key, iv), CryptoStreamMode.Read)) {
      return (Dictionary<string, object>)new BinaryFormatter().Deserialize(crypto);
    }
  }

  static double Median(List<double> values) {
    values.Sort();
    int n = values.Count;
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  static int Main(string[] args) {
    try {
      byte[] key, iv;
      switch (args[0]) {
        case "plain-write":
          using (var file = File.Create(args[1])) new BinaryFormatter().Serialize(file, ReadLines(Console.In));
          return 0;
        case "plain-read":
          using (var file = File.OpenRead(args[1]))
            WriteLines((Dictionary<string, object>)new BinaryFormatter().Deserialize(file), Console.Out);
          return 0;
        case "save-write": {
          var des = Cipher(args[2], args[3], args[4], out key, out iv);
          SaveTo(args[1], ReadLines(Console.In), des, key, iv);
          return 0;
        }
        case "save-read": {
          var des = Cipher(args[2], args[3], args[4], out key, out iv);
          WriteLines(LoadFrom(args[1], des, key, iv), Console.Out);
          return 0;
        }
        case "bench": {
          int count = int.Parse(args[1]), rounds = int.Parse(args[2]);
          string path = Path.Combine(args[3], "mono_bench.qd");
          var des = Cipher(args[4], args[5], args[6], out key, out iv);
          var data = new Dictionary<string, object>();
          for (int i = 0; i < count; i++) {
            switch (i % 5) {
              case 0: data.Add("Stat.Counter." + i, i * 7); break;
              case 1: data.Add("OWNS_CAR_" + i, i % 2 == 0); break;
              case 2: data.Add("Livery." + i + "_0", i * 0.25f); break;
              case 3: data.Add("Stat.Time." + i, i * 1.5); break;
              default: data.Add("Text." + i, "value-" + i); break;
            }
          }
          var saves = new List<double>();
          var loads = new List<double>();
          for (int r = 0; r < rounds + 3; r++) {
            var sw = Stopwatch.StartNew();
            SaveTo(path, data, des, key, iv);
            double save = sw.Elapsed.TotalMilliseconds;
            sw.Restart();
            var loaded = LoadFrom(path, des, key, iv);
            double load = sw.Elapsed.TotalMilliseconds;
            if (loaded.Count != count) throw new Exception("bad round trip");
            if (r >= 3) {  // the first rounds warm up the JIT
              saves.Add(save);
              loads.Add(load);
            }
          }
          Console.WriteLine("save_ms " + Median(saves).ToString(System.Globalization.CultureInfo.InvariantCulture));
          Console.WriteLine("load_ms " + Median(loads).ToString(System.Globalization.CultureInfo.InvariantCulture));
          return 0;
        }
      }
      Console.Error.WriteLine("unknown command " + args[0]);
      return 2;
    } catch (Exception e) {
      Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
      return 1;
    }
  }
}
